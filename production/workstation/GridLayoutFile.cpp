/*
 * Stores and reads a card's grid layout as a fixed signature followed by a QDataStream body
 * holding the version, the column count and the header state. Saving goes through QSaveFile, so a
 * failed write leaves any earlier file in place. Loading rejects a file that is too large, lacks
 * the signature, does not read, has another version, or has no columns or no header.
 */
#include "workstation/GridLayoutFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace workstation {

namespace {
const QByteArray Signature = QByteArrayLiteral("Velkarion grid layout\n");
constexpr quint32 Version = 1;
constexpr qint64 MaxFileSize = 1 << 20;
} // namespace

QString GridLayoutPath(const platform::ProgramHome& home, const QString& cardName)
{
    // The card name is a file name inside Spread, never a path.
    QString name = cardName;
    // Both kinds of slash become underscores, so a card named a/b gives Spread/a_b.ss3 rather than
    // a subdirectory.
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QDir(home.path(QStringLiteral("Spread"))).filePath(name + QStringLiteral(".ss3"));
}

platform::Status SaveGridLayout(const QString& path, const GridLayout& layout)
{
    // The Spread directory may not exist yet, so it is created before the save file opens inside
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return platform::Fail(QStringLiteral("Unable to save the grid layout to %1.").arg(path));
    // The body is built in memory first, so the signature can go to the file as raw bytes ahead of
    // the stream's own encoding.
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << Version << qint32(layout.columns) << layout.header;
    file.write(Signature);
    file.write(body);
    if (!file.commit())
        return platform::Fail(QStringLiteral("Unable to save the grid layout to %1.").arg(path));
    return {};
}

std::optional<GridLayout> LoadGridLayout(const QString& path)
{
    QFile file(path);
    // MaxFileSize (1 << 20 bytes) bounds readAll before the signature is even checked.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith(Signature))
        return std::nullopt;
    QDataStream in(bytes.mid(Signature.size()));
    in.setVersion(QDataStream::Qt_6_4);
    quint32 version = 0;
    qint32 columns = 0;
    GridLayout layout;
    in >> version >> columns >> layout.header;
    // A short or cut-off body leaves the stream in a status other than Ok, which covers damage
    // inside the body.
    if (in.status() != QDataStream::Ok || version != Version || columns < 1 || layout.header.isEmpty())
        return std::nullopt;
    layout.columns = columns;
    return layout;
}

} // namespace workstation
