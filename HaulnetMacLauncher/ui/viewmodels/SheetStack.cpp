#include "ui/viewmodels/SheetStack.h"

namespace hn {

SheetStack::SheetStack(QObject* parent) : QObject(parent) {}

QList<QQuickItem*> SheetStack::shown() const {
    QList<QQuickItem*> sheets;
    for (const QPointer<QQuickItem>& sheet : m_shown) {
        if (sheet)
            sheets << sheet.data();
    }
    return sheets;
}

QQuickItem* SheetStack::front() const {
    const QList<QQuickItem*> sheets = shown();
    return sheets.isEmpty() ? nullptr : sheets.constLast();
}

void SheetStack::raise(QQuickItem* sheet) {
    if (!sheet || front() == sheet)
        return;
    m_shown.removeAll(sheet);
    m_shown << sheet;
    // A sheet destroyed while shown (its window went) leaves the stack.
    connect(sheet, &QObject::destroyed, this, &SheetStack::forget, Qt::UniqueConnection);
    restack();
}

void SheetStack::remove(QQuickItem* sheet) {
    if (!sheet || !m_shown.contains(sheet))
        return;
    m_shown.removeAll(sheet);
    sheet->setZ(baseZ);
    restack();
}

int SheetStack::level(QQuickItem* sheet) const {
    return int(shown().indexOf(sheet)) + 1;
}

void SheetStack::forget() {
    restack();
}

// The sheets are siblings in the window's content, so their z alone orders
// them; the order they were declared in decides only between equal values.
void SheetStack::restack() {
    m_shown.removeAll(nullptr);
    for (qsizetype at = 0; at < m_shown.size(); ++at)
        m_shown[at]->setZ(baseZ + qreal(at + 1));
    emit changed();
}

} // namespace hn
