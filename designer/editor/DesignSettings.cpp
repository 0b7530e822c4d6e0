/*
 * Loads the designer's settings from a profile file, mostly from its "Design" section. Gaps are
 * filled with zeros, off, and a cards folder under the home directory. writeAtExit puts its keys
 * through one ProfileEdit callback, while WriteSaveFormat writes the save format on its own.
 */
#include "editor/DesignSettings.h"

#include "platform/core/ProfileFile.h"

#include <QDir>

namespace editor {

namespace {
const QString Design = QStringLiteral("Design");

double ReadNumber(const platform::ProfileFile& ini, const QString& section, const QString& key)
{
    return ini.readString(section, key).toDouble();
}

// On is written as "-1"; Read treats any nonzero integer as on, so both values read back
// correctly.
QString Flag(bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); }
} // namespace

DesignSettings DesignSettings::Read(const QString& iniPath, const QString& homeDir)
{
    platform::ProfileFile ini(iniPath);
    DesignSettings s;
    s.savePath = ini.readString(Design, QStringLiteral("SavePath"));
    // An empty or missing SavePath becomes <homeDir>/cards; for example, "/opt/app" gives
    // "/opt/app/cards".
    if (s.savePath.isEmpty())
        s.savePath = QDir(homeDir).filePath(QStringLiteral("cards"));
    s.gridOn = ini.readInt(Design, QStringLiteral("GridOn"), 0) != 0;
    s.rulerOn = ini.readInt(Design, QStringLiteral("RulerOn"), 0) != 0;
    s.metric = ini.readInt(Design, QStringLiteral("metric"), 0) != 0;
    s.incMetricX = ReadNumber(ini, Design, QStringLiteral("incmetricx"));
    s.incMetricY = ReadNumber(ini, Design, QStringLiteral("incmetricy"));
    s.incImperialX = ReadNumber(ini, Design, QStringLiteral("incimperialx"));
    s.incImperialY = ReadNumber(ini, Design, QStringLiteral("incimperialy"));
    s.lengthX = ini.readInt(Design, QStringLiteral("lengthx"), 0);
    s.lengthY = ini.readInt(Design, QStringLiteral("lengthy"), 0);
    s.allowMask = ini.readInt(Design, QStringLiteral("AllowMask"), 0) != 0;
    s.windowX = ini.readInt(Design, QStringLiteral("XPos"), 0);
    s.windowY = ini.readInt(Design, QStringLiteral("YPos"), 0);
    s.saveFormat = ini.readString(Design, QStringLiteral("SaveFormat"));
    // Read here but never written back by this struct.
    s.bureauUserNum = ini.readInt(QStringLiteral("Bureau"), QStringLiteral("UserNum"), 0);
    s.bureauJobNum = ini.readInt(QStringLiteral("Bureau"), QStringLiteral("JobNum"), 0);
    return s;
}

platform::Status DesignSettings::writeAtExit(const QString& iniPath) const
{
    platform::ProfileFile ini(iniPath);
    return ini.edit([this](platform::ProfileEdit& e) {
        e.writeString(Design, QStringLiteral("SavePath"), savePath);
        e.writeString(Design, QStringLiteral("GridOn"), Flag(gridOn));
        e.writeString(Design, QStringLiteral("RulerOn"), Flag(rulerOn));
        e.writeString(Design, QStringLiteral("metric"), Flag(metric));
        // Uses seven significant digits: 3.7795275590 is written as "3.779528", so a value read
        // back can differ from the one held.
        e.writeString(Design, QStringLiteral("incmetricx"), QString::number(incMetricX, 'g', 7));
        e.writeString(Design, QStringLiteral("incmetricy"), QString::number(incMetricY, 'g', 7));
        e.writeString(Design, QStringLiteral("incimperialx"), QString::number(incImperialX, 'g', 7));
        e.writeString(Design, QStringLiteral("incimperialy"), QString::number(incImperialY, 'g', 7));
        e.writeString(Design, QStringLiteral("lengthx"), QString::number(lengthX));
        e.writeString(Design, QStringLiteral("lengthy"), QString::number(lengthY));
        // AllowMask, SaveFormat and the Bureau keys are not written here.
        e.writeString(Design, QStringLiteral("XPos"), QString::number(windowX));
        e.writeString(Design, QStringLiteral("YPos"), QString::number(windowY));
    });
}

// Writes only SaveFormat, independently of writeAtExit.
platform::Status DesignSettings::WriteSaveFormat(const QString& iniPath, const QString& kind)
{
    return platform::ProfileFile(iniPath).writeString(Design, QStringLiteral("SaveFormat"), kind);
}

} // namespace editor
