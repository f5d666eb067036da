#include "window/FittedFontCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStyle>
#include <QtGlobal>

#include "form/Layouts.h"

namespace tintwick {
namespace {

constexpr char kMagic[] = "tintwick fitted font 1";
// A cache file is a few lines; anything larger is not one of ours.
constexpr qint64 kLargestFile = 4096;
constexpr int kLargestPixelSize = 1000;

void AddPathStamp(QByteArray& out, const QString& path) {
    struct stat status {};
    out += path.toUtf8();
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        out += ":-\n";
        return;
    }
    out += ':' + QByteArray::number(static_cast<qulonglong>(status.st_dev)) + ':' +
           QByteArray::number(static_cast<qulonglong>(status.st_ino)) + ':' +
           QByteArray::number(static_cast<qlonglong>(status.st_size)) + ':' +
           QByteArray::number(static_cast<qlonglong>(status.st_mtim.tv_sec)) + '.' +
           QByteArray::number(static_cast<qlonglong>(status.st_mtim.tv_nsec)) + '\n';
}

QString XdgFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

// What fontconfig answers from: its configuration files and folders, the
// font folders of the usual configuration (a font added or removed there
// changes their time), and its caches, which fc-cache (run whenever a
// package adds or removes fonts) and fontconfig itself (when it finds a font
// folder changed, at the latest during this start) rewrite. Only times are
// read: walking the font folders would cost as much as the fitting.
QByteArray FontConfigurationStamp() {
    QByteArray out;
    for (const char* variable : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) {
        out += QByteArray(variable) + '=' + qgetenv(variable) + '\n';
    }
    const QString home = QDir::homePath();
    const QString config = XdgFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    const QString cache = XdgFolder("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    const QString data = XdgFolder("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    const QString configFile = qEnvironmentVariable("FONTCONFIG_FILE");
    const QString paths[] = {
        configFile.isEmpty() ? QStringLiteral("/etc/fonts/fonts.conf") : configFile,
        QStringLiteral("/etc/fonts/conf.d"),
        QStringLiteral("/etc/fonts/local.conf"),
        config + QStringLiteral("/fontconfig"),
        config + QStringLiteral("/fontconfig/fonts.conf"),
        config + QStringLiteral("/fontconfig/conf.d"),
        home + QStringLiteral("/.fonts.conf"),
        home + QStringLiteral("/.fonts.conf.d"),
        QStringLiteral("/usr/share/fonts"),
        QStringLiteral("/usr/local/share/fonts"),
        data + QStringLiteral("/fonts"),
        home + QStringLiteral("/.fonts"),
        QStringLiteral("/var/cache/fontconfig"),
        cache + QStringLiteral("/fontconfig"),
        home + QStringLiteral("/.fontconfig"),
    };
    for (const QString& path : paths) {
        AddPathStamp(out, path);
    }
    return out;
}

QByteArray DescribeTextPlaces(TwipsPerPixel factors) {
    QByteArray out;
    for (const TextPlace& place : TextPlaces(factors)) {
        const PixelRect& rect = place.rect;
        out += QByteArray::number(static_cast<int>(place.control)) + ' ' +
               QByteArray::number(rect.left) + ' ' + QByteArray::number(rect.top) + ' ' +
               QByteArray::number(rect.width) + ' ' + QByteArray::number(rect.height) + ' ' +
               QByteArray::number(place.coveredFrom) + ' ' +
               QByteArray::number(place.widestCharacters) + ' ' +
               QByteArray::number(place.hexDigits ? 1 : 0) + ' ' +
               QString::fromStdU16String(std::u16string(place.caption)).toUtf8() + '\n';
    }
    return out;
}

// The program's own build: another build may fit differently.
QByteArray BuildStamp() {
    QByteArray out;
    AddPathStamp(out, QCoreApplication::applicationFilePath());
    return out;
}

}  // namespace

FittedFontCache::FittedFontCache(const QWidget& window, TwipsPerPixel factors)
    : base_(window.font()) {
    QByteArray conditions = kMagic;
    conditions += '\n' + BuildStamp();
    conditions += QByteArray("Qt ") + qVersion() + ' ' + QGuiApplication::platformName().toUtf8();
    conditions += "\nstyle " + (window.style() ? window.style()->name().toUtf8() : QByteArray());
    conditions += "\nfont " + base_.toString().toUtf8();
    conditions += "\ndpi " + QByteArray::number(window.logicalDpiX()) + ' ' +
                  QByteArray::number(window.logicalDpiY()) + ' ' +
                  QByteArray::number(window.devicePixelRatioF());
    conditions += '\n' + DescribeTextPlaces(factors) + FontConfigurationStamp();
    key_ = QCryptographicHash::hash(conditions, QCryptographicHash::Sha256).toHex();
}

QString FittedFontCache::filePath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/fitted-font");
}

std::optional<QFont> FittedFontCache::lookup() const {
    const QString path = filePath();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // Opened without waiting and read only when it is a plain file: a pipe
    // or a device put in its place must not hold up the start.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    QFile file;
    struct stat status {};
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::nullopt;
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kLargestFile) {
        return std::nullopt;
    }
    const QList<QByteArray> lines = file.read(kLargestFile).split('\n');
    // magic, key, pixel size (0: the window's font kept), family (empty: the
    // window's kept), and the end of the last line.
    if (lines.size() != 5 || lines[0] != kMagic || lines[1] != key_ || !lines[4].isEmpty()) {
        return std::nullopt;
    }
    bool number = false;
    const int pixelSize = lines[2].toInt(&number);
    if (!number || pixelSize < 0 || pixelSize > kLargestPixelSize) {
        return std::nullopt;
    }
    const QString family = QString::fromUtf8(lines[3]);
    if (pixelSize == 0) {
        return family.isEmpty() ? std::optional<QFont>(base_) : std::nullopt;
    }
    QFont font = base_;
    // The family is not looked up in the font database: that alone costs
    // more than the fitting's second face. A family removed since changed
    // fontconfig's caches, and so the key.
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPixelSize(pixelSize);
    return font;
}

void FittedFontCache::store(const QFont& fitted) const {
    const QString path = filePath();
    int pixelSize = 0;
    QString family;
    if (fitted != base_) {
        pixelSize = fitted.pixelSize();
        if (fitted.family() != base_.family()) {
            family = fitted.family();
        }
        QFont rebuilt = base_;
        if (!family.isEmpty()) {
            rebuilt.setFamily(family);
        }
        rebuilt.setPixelSize(pixelSize);
        // Only what lookup() can give back exactly is remembered.
        if (pixelSize <= 0 || pixelSize > kLargestPixelSize || family.contains(QLatin1Char('\n')) ||
            rebuilt != fitted) {
            return;
        }
    }
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).path())) {
        return;
    }
    // Written beside and renamed over the old file, so that another start
    // reads the old file or the new one, never half of one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    file.write(QByteArray(kMagic) + '\n' + key_ + '\n' + QByteArray::number(pixelSize) + '\n' +
               family.toUtf8() + '\n');
    file.commit();
}

}  // namespace tintwick
