#pragma once

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>

namespace hn::test {

// The window as a screen reader is given it: the accessibility tree that
// Qt's own interface hands out, read node by node from the window down.
namespace accessible {

inline QAccessibleInterface* windowNode(QQuickWindow& window) {
    return QAccessible::queryAccessibleInterface(&window);
}

// Every node under `root` that is on screen (no invisible node, nor one
// below it), in tree order.
inline QList<QAccessibleInterface*> shownNodes(QAccessibleInterface* root) {
    QList<QAccessibleInterface*> found;
    if (!root)
        return found;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (!child || child->state().invisible)
            continue;
        found << child;
        found << shownNodes(child);
    }
    return found;
}

inline bool isText(QAccessible::Role role) {
    return role == QAccessible::StaticText || role == QAccessible::Heading ||
           role == QAccessible::EditableText;
}

inline bool isDialog(QAccessible::Role role) {
    return role == QAccessible::Dialog || role == QAccessible::AlertMessage;
}

// A node the user operates: it offers an action beyond taking the focus.
inline bool isControl(QAccessibleInterface* node) {
    if (isText(node->role()) || isDialog(node->role()))
        return false;
    QAccessibleActionInterface* actions = node->actionInterface();
    if (!actions)
        return false;
    const QStringList names = actions->actionNames();
    return std::any_of(names.cbegin(), names.cend(), [](const QString& name) {
        return name != QAccessibleActionInterface::setFocusAction();
    });
}

// The nodes below `root` (shown) that `matches`.
inline QList<QAccessibleInterface*>
nodes(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface*)>& matches) {
    QList<QAccessibleInterface*> found;
    for (QAccessibleInterface* node : shownNodes(root)) {
        if (matches(node))
            found << node;
    }
    return found;
}

// The one shown node of `role` named `name`, or null.
inline QAccessibleInterface* node(QAccessibleInterface* root, QAccessible::Role role,
                                  const QString& name) {
    const QList<QAccessibleInterface*> found = nodes(root, [&](QAccessibleInterface* each) {
        return each->role() == role && each->text(QAccessible::Name) == name;
    });
    return found.size() == 1 ? found.constFirst() : nullptr;
}

inline bool isBelow(QAccessibleInterface* node, QAccessibleInterface* ancestor) {
    for (QAccessibleInterface* each = node ? node->parent() : nullptr; each;
         each = each->parent()) {
        if (each == ancestor)
            return true;
    }
    return false;
}

// What the tree holds, as a screen reader's user would count it.
struct Summary {
    int texts = 0;
    int controls = 0;
    int dialogs = 0;
    // Controls and dialogs without a name.
    int unnamed = 0;
    // Pickers whose name is not a label: none, or the option they show.
    int unlabelled = 0;
};

inline void PrintTo(const Summary& summary, std::ostream* out) {
    *out << "texts " << summary.texts << ", controls " << summary.controls << ", dialogs "
         << summary.dialogs << ", unnamed " << summary.unnamed << ", unlabelled "
         << summary.unlabelled;
}

inline QString shownOption(QAccessibleInterface* picker) {
    QObject* item = picker->object();
    const QVariantList options = item->property("model").toList();
    const int index = item->property("currentIndex").toInt();
    return index >= 0 && index < options.size()
               ? options[index].toMap().value(QStringLiteral("text")).toString()
               : QString();
}

inline Summary summarize(QAccessibleInterface* root) {
    Summary summary;
    for (QAccessibleInterface* node : shownNodes(root)) {
        const QString name = node->text(QAccessible::Name);
        if (isText(node->role()))
            ++summary.texts;
        const bool dialog = isDialog(node->role());
        const bool control = isControl(node);
        summary.dialogs += dialog ? 1 : 0;
        summary.controls += control ? 1 : 0;
        if ((dialog || control) && name.isEmpty())
            ++summary.unnamed;
        if (node->role() == QAccessible::ComboBox && (name.isEmpty() || name == shownOption(node)))
            ++summary.unlabelled;
    }
    return summary;
}

// Asks the node for `action` as an assistive client does; false when the
// node offers no such action.
inline bool act(QAccessibleInterface* node, const QString& action) {
    QAccessibleActionInterface* actions = node ? node->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

} // namespace accessible
} // namespace hn::test
