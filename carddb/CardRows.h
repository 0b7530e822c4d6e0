#pragma once

#include <QString>

// Rows of the card database as plain values. Numbers stored in Double columns
// that mean whole numbers are truncated toward zero by the readers of these
// rows, not here.
namespace carddb {

// The CTRL row.
struct HeaderRow {
    QString badgeName;   // BADGENAME
    QString cardType;    // CARDTYPE
    QString ribbonType;  // RIBBONTYPE
    QString encoding;    // ENCODING
    QString printerSet;  // PRINTERSET
    QString clip;        // CLIP
    QString storeData;   // STOREDATA
    QString comments;    // COMMENTS
    double verNum = 0;   // VERNUM
    QString id;          // ID
    QString userId = QStringLiteral("QVX Systems");   // USERID
    QString dbDir;       // DBDIR
    bool doubleSide = false;   // Doubleside (-1/0)
    QString dateFormat;  // DATEFORMAT: style letter + picture
    QString title;       // TITLE
    QString dbFormat;    // DBFORMAT
    QString cardPassword;   // CARDPWORD as stored
};

// One OBJECTS row; lengths in millimetres.
struct ObjectRow {
    double zOrder = 0;
    QString name;
    double fieldIndex = 0;
    QString desc;
    double fieldType = 0;
    bool visible = true;
    bool frontSide = true;
    double yPos = 0;
    double xPos = 0;
    double width = 0;
    double height = 0;
    QString content;
    QString photoLink;
    QString dateInc;
    double fontColour = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString fontName;
    double fontSize = 0;
    double justify = 0;
    double characters = 0;
    bool borderOn = false;
    double borderCol = 0;
    double barType = 0;
    QString barLink;
    QString linkType;
    double barIndex = 0;
    bool barText = false;
    double flag = 0;
    double coX = 0;
    double coY = 0;
    double coW = 0;
    double coH = 0;
    bool keyField = false;
    double adjust = 0;
    QString flashField;
    bool flash = false;
    QString flashLinks;
};

// The CARDSIZE row, millimetres.
struct CardSizeRow {
    double width = 0;
    double height = 0;
};

} // namespace carddb
