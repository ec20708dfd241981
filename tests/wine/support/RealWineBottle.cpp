#include "wine/support/RealWineBottle.h"

#include "engine/bottle/BottleLayout.h"
#include "engine/launch/LaunchEnvironment.h"
#include "kit/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace hn::test {

namespace fs = std::filesystem;

namespace RealWine {

QString wine() {
    return QStringLiteral(HN_TEST_WINE);
}
QString wineServer() {
    return QStringLiteral(HN_TEST_WINESERVER);
}

QString program(const QString& fileName) {
    return QDir(QString::fromStdString(hn::testkit::BuildPaths::winePrograms())).filePath(fileName);
}

std::optional<QString> unavailable() {
    if (!QFileInfo(wine()).isExecutable() || !QFileInfo(wineServer()).isExecutable())
        return QStringLiteral("needs Debian's package wine64 (%1 is missing); "
                              "scripts/install-deps.sh installs it")
            .arg(wine());
    if (!QFile::exists(program(QStringLiteral("eurotrucks2.exe"))))
        return QStringLiteral("needs Debian's package mingw-w64 to build the Windows programs of "
                              "tests/wine/programs; scripts/install-deps.sh installs it, then "
                              "configure and build again");
    if (!QFile::exists(QString::fromStdString(hn::testkit::BuildPaths::wineBottleTemplate() +
                                              "/.hn-template")))
        return QStringLiteral("the Wine prefix %1 is not made; ctest makes it "
                              "(test hn_wine_bottle_template)")
            .arg(QString::fromStdString(hn::testkit::BuildPaths::wineBottleTemplate()));
    return std::nullopt;
}

} // namespace RealWine

namespace {

// Program files of Windows large enough to be worth linking instead of copying. Wine maps them
// and never writes them; the one haulnet-cli replaces is copied, so its write stays in the bottle.
constexpr std::uintmax_t linkedFileBytes = 64 * 1024;

bool linkable(const fs::path& relative, std::uintmax_t size) {
    return size >= linkedFileBytes && *relative.begin() == "drive_c" &&
           relative.filename() != "d3dcompiler_47.dll";
}

QString runQuietly(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment, int boundMilliseconds) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForFinished(boundMilliseconds)) {
        process.kill();
        process.waitForFinished(-1);
    }
    return QString::fromLocal8Bit(process.readAll());
}

} // namespace

RealWineBottle::RealWineBottle(QString path, QString home, QString documents, QString temporary)
    : m_path(std::move(path)), m_home(std::move(home)), m_documents(std::move(documents)),
      m_temporary(std::move(temporary)) {
    copyPrefix();
    nameServerFolder();
    mapUserFolders();
    QFile conf(BottleLayout::configurationFile(m_path));
    if (!conf.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + conf.fileName().toStdString());
    conf.write("[Bottle]\nName = \"Steam\"\n");
    conf.close();
    place(QStringLiteral("steam.exe"), BottleLayout::steamRelativePath);
    const QString game = QDir(m_path).relativeFilePath(
        BottleLayout::gameExecutable(gameDirectory(), GameKind::ets2));
    place(QStringLiteral("eurotrucks2.exe"), game);
}

RealWineBottle::~RealWineBottle() {
    stop();
}

void RealWineBottle::copyPrefix() const {
    const fs::path from = hn::testkit::BuildPaths::wineBottleTemplate();
    const fs::path to = m_path.toStdString();
    fs::create_directories(to);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path relative = it->path().lexically_relative(from);
        const fs::path target = to / relative;
        if (it->is_symlink())
            fs::copy_symlink(it->path(), target);
        else if (it->is_directory())
            fs::create_directory(target);
        else if (linkable(relative, it->file_size()))
            fs::create_hard_link(it->path(), target);
        else
            fs::copy_file(it->path(), target);
    }
}

// Debian's Wine keeps the name of a bottle's server folder in the prefix's file "wineserver",
// written by the first Wine program of the bottle. Two programs that start together in a bottle
// without it race: the one that reads the file while the other is still writing it removes it
// and ends, and the next program names a second folder and starts a second server. That server
// sees none of the first one's programs, and wineserver -k reaches only one of the two. The
// prefix the bottles are made from has no such file, so that each bottle names a folder of its
// own; a lone wineserver -k, which finds no server, names it here, before a test starts anything.
void RealWineBottle::nameServerFolder() const {
    runQuietly(RealWine::wineServer(), {QStringLiteral("-k")}, environment(), 60 * 1000);
}

// The prefix was made in a home of its own; the bottle's user folders lead to this test's.
void RealWineBottle::mapUserFolders() const {
    const fs::path users = fs::path(m_path.toStdString()) / "drive_c/users";
    for (const auto& user : fs::directory_iterator(users)) {
        if (!user.is_directory() || user.is_symlink())
            continue;
        for (const auto& folder : fs::directory_iterator(user.path())) {
            if (!folder.is_symlink())
                continue;
            const fs::path link = folder.path();
            fs::remove(link);
            fs::create_directory_symlink(link.filename() == "Documents" ? m_documents.toStdString()
                                                                        : m_home.toStdString(),
                                         link);
        }
    }
    QDir().mkpath(m_documents);
}

QString RealWineBottle::steamExecutable() const {
    return BottleLayout::steamExecutable(m_path);
}

QString RealWineBottle::gameDirectory(GameKind game) const {
    return BottleLayout::automaticGameDirectory(m_path, game);
}

QString RealWineBottle::gameExecutable(GameKind game) const {
    return BottleLayout::gameExecutable(gameDirectory(game), game);
}

QString RealWineBottle::gameStopFile(GameKind game) const {
    return QFileInfo(gameExecutable(game)).dir().filePath(QStringLiteral("stop"));
}

QProcessEnvironment RealWineBottle::environment() const {
    LaunchEnvironment::Inputs inputs;
    inputs.home = m_home;
    inputs.userName = LaunchEnvironment::currentUserName();
    inputs.temporaryDirectory = m_temporary;
    inputs.winePath = RealWine::wine();
    inputs.wineServerPath = RealWine::wineServer();
    inputs.bottlePath = m_path;
    inputs.applicationDataDirectory = m_home;
    return LaunchEnvironment::processEnvironment(inputs);
}

void RealWineBottle::place(const QString& program, const QString& relative) {
    const QString target = QDir(m_path).filePath(relative);
    QDir().mkpath(QFileInfo(target).path());
    // Removed first: the file may be a link into the prefix the bottle was made from.
    QFile::remove(target);
    if (!QFile::copy(RealWine::program(program), target))
        throw std::runtime_error("cannot place " + program.toStdString() + " at " +
                                 target.toStdString());
}

void RealWineBottle::preferNative(const QString& program) const {
    // The server reads the registry files when it starts, so a stopped bottle takes the key
    // from the file.
    QFile registry(QDir(m_path).filePath(QStringLiteral("user.reg")));
    if (!registry.open(QIODevice::Append))
        throw std::runtime_error("cannot write " + registry.fileName().toStdString());
    registry.write("\n[Software\\\\Wine\\\\DllOverrides] 1700000000\n\"" + program.toUtf8() +
                   "\"=\"native\"\n");
}

void RealWineBottle::start(const QString& windowsProgram, const QStringList& arguments) const {
    QProcess process;
    process.setProgram(RealWine::wine());
    process.setArguments(QStringList{windowsProgram} + arguments);
    process.setProcessEnvironment(environment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        throw std::runtime_error("cannot start " + RealWine::wine().toStdString() + ": " +
                                 process.errorString().toStdString());
}

bool RealWineBottle::stop(int boundSeconds) const {
    runQuietly(RealWine::wineServer(), {QStringLiteral("-k")}, environment(), boundSeconds * 1000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    while (!processes().empty()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(50);
    }
    return true;
}

std::vector<pid_t> RealWineBottle::processes() const {
    const std::string mark = "WINEPREFIX=" + m_path.toStdString();
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream variables(entry.path() / "environ", std::ios::binary);
        std::string variable;
        bool ours = false;
        while (!ours && std::getline(variables, variable, '\0'))
            ours = variable == mark;
        // A process that has ended but is not reaped yet runs nothing any more.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto state = line.rfind(") ");
        const bool zombie =
            state != std::string::npos && line.size() > state + 2 && line[state + 2] == 'Z';
        if (ours && !zombie)
            found.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return found;
}

namespace {

// A process's command line as the kernel keeps it: its words, each ended by a NUL.
std::string commandLine(pid_t pid) {
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::stringstream bytes;
    bytes << cmdline.rdbuf();
    return bytes.str();
}

} // namespace

std::vector<pid_t> RealWineBottle::running(const QString& windowsPath) const {
    std::vector<pid_t> found;
    for (const pid_t pid : processes()) {
        const std::string words = commandLine(pid);
        const QString program = QString::fromStdString(words.substr(0, words.find('\0')));
        if (program.compare(windowsPath, Qt::CaseInsensitive) == 0)
            found.push_back(pid);
    }
    return found;
}

bool RealWineBottle::settles(const QString& name, int boundSeconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    while (describe(processes()).contains(name)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QString RealWineBottle::describe(const std::vector<pid_t>& processes) const {
    QString text;
    for (const pid_t pid : processes) {
        std::string line = commandLine(pid);
        std::replace(line.begin(), line.end(), '\0', ' ');
        text += QString::number(pid) + QStringLiteral(": ") + QString::fromStdString(line) + '\n';
    }
    return text;
}

} // namespace hn::test
