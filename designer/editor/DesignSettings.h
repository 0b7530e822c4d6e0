#pragma once

#include "platform/core/Result.h"

#include <QString>

// The designer's settings in Ini/velcat32.ini. Missing keys read as empty:
// 0 for numbers, off for flags, <home>/cards for the save path.
namespace editor {

struct DesignSettings {
    QString savePath;
    bool gridOn = false;
    bool rulerOn = false;
    bool metric = false;
    double incMetricX = 0, incMetricY = 0;       // pixels per mm
    double incImperialX = 0, incImperialY = 0;   // pixels per 1/16 inch
    int lengthX = 0, lengthY = 0;                // card size, whole mm
    bool allowMask = false;
    int windowX = 0, windowY = 0;                // twips
    QString saveFormat;                          // last kind chosen in the save dialog
    int bureauUserNum = 0;
    int bureauJobNum = 0;

    // homeDir: the program directory (the default save path is below it).
    static DesignSettings Read(const QString& iniPath, const QString& homeDir);
    // Writes what the designer writes at exit ("Design" keys but AllowMask and
    // SaveFormat).
    platform::Status writeAtExit(const QString& iniPath) const;
    static platform::Status WriteSaveFormat(const QString& iniPath, const QString& kind);
};

} // namespace editor
