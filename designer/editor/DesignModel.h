#pragma once

#include "editor/DesignObject.h"
#include "editor/DesignTables.h"
#include "platform/core/Reporter.h"
#include "platform/core/Result.h"

#include <QPointF>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace editor {

struct ZOrderEntry {
    ObjectKind kind;
    int index;
    bool operator==(const ZOrderEntry&) const = default;
};

enum class DateStyle { Short, Medium, Long };
QString DateStyleString(DateStyle style);   // "short", "medium", "long"

// The chip's settings; links are user field indexes, 0 = not set.
struct ChipSettings {
    int nameLink = 0, templateLink = 0, idLink = 0, groupLink = 0;
    QString directory, idText, groupText;
    bool operator==(const ChipSettings&) const = default;
};

struct BureauDetails {
    QString badgeName, cardType, ribbonType, encoding, printerSet, clip, storeData, comments;
    bool operator==(const BureauDetails&) const = default;
};

inline QString UnsetLock() { return QStringLiteral("unset lock!"); }

struct CardHeader {
    QString cardName;                   // 1 to 32 characters once saved
    QString cardDetails;                // registry "Information"
    QString password = UnsetLock();     // plain; protected only when written; empty: keep storedPassword
    QString storedPassword;             // CARDPWORD of the loaded card (a hash or an older scramble)
    DateStyle dateFormat = DateStyle::Long;
    int version = 0;                    // VERNUM of the loaded card
    QString kind = QStringLiteral("Access11");
    QString databasePath, cardDirectory;
    int widthMm = 85, heightMm = 53;
    CardSizeKind sizeKind = CardSizeKind::Credit;
    double scaleX = 340.0 / 53, scaleY = 340.0 / 53;   // pixels per mm
    Side sideShown = Side::Front;
    ChipSettings chip;
    BureauDetails bureau;
    bool keepRecords = false;           // the next save carries the card's records over
    // Pictures of the multi-graphic value lists (paths); the save copies each
    // into the card directory.
    QStringList graphicFiles;
    bool operator==(const CardHeader&) const = default;
};

// How a new object is drawn: the rubber band from start to end, surface pixels.
struct CreateRequest {
    ObjectKind kind;
    QPointF start, end;
    bool copying = false;   // an object being copied keeps its rectangle
};

// The designer's in-memory design: the card header, one table per kind
// (indexes 1, 2 … never reused while the design is open; a deleted object
// stays with the tag "deleted") and the z-order list, position 1 at the
// bottom. User field 1 is always the Date field.
class DesignModel {
public:
    DesignModel();

    CardHeader header;

    struct ClearOptions {
        bool createDateField = true;   // false while a card is being loaded
    };
    void ClearDesign(ClearOptions options);
    void ClearDesign() { ClearDesign(ClearOptions{}); }
    void CreateDateField();

    // ---- reading ----
    const std::vector<DesignObject>& table(ObjectKind kind) const { return m_tables[int(kind)]; }
    const DesignObject* object(ObjectKind kind, int index) const;
    DesignObject* object(ObjectKind kind, int index);
    const DesignObject* object(const ZOrderEntry& e) const { return object(e.kind, e.index); }
    const std::vector<ZOrderEntry>& zOrder() const { return m_zOrder; }
    int objectCount() const { return int(m_zOrder.size()); }
    // Live objects of the kind; photos leave duplicates out.
    int liveCount(ObjectKind kind) const;
    bool hasLive(ObjectKind kind) const { return liveCount(kind) > 0; }
    int keyFieldCount() const;
    // Index of the first live user field / date / label whose name (label:
    // text) is the text; 0 when none.
    int findByName(ObjectKind kind, const QString& name) const;
    QString nameOf(ObjectKind kind, int index) const;   // empty when missing or deleted

    // ---- creating ----
    // The refusal for a new object of the kind (limits, one-of kinds, the
    // 64-object limit) as the designer words it; nullopt when allowed.
    std::optional<platform::Message> creationRefusal(ObjectKind kind) const;
    // Creates an object with the kind's defaults from the rubber band, after
    // creationRefusal; photos are sized from the card ("Your card is too
    // small to contain a photo").
    platform::Result<ZOrderEntry> createObject(const CreateRequest& request);
    // A hidden user field of that name; none when one of that name exists.
    std::optional<ZOrderEntry> createHiddenUserField(const QString& name);
    // Appends an object as given (index, z-order entry assigned); the loader
    // and the commands use it. Returns its entry.
    ZOrderEntry appendObject(DesignObject object);
    // Restores an object with its own index (undo).
    void restoreObject(const DesignObject& object, int zPosition);

    // ---- changing ----
    // Marks the object deleted, removes its z-order entry and repairs the
    // links to it, warning through the reporter. The Date field cannot be deleted.
    platform::Status deleteObject(ObjectKind kind, int index, platform::Reporter& reporter);
    // Replaces the properties, tag, side and rectangle; renames and text
    // changes follow into the links to the object.
    platform::Status changeObject(const DesignObject& changed);
    void moveObject(ObjectKind kind, int index, const QRectF& rect);
    void bringToFront(ObjectKind kind, int index);
    void sendToBack(ObjectKind kind, int index);
    // Only while the design holds nothing but the Date field.
    platform::Status setCardSize(int widthMm, int heightMm, CardSizeKind kind);

    int rightEdge() const { return CardRightEdge(header.scaleX, header.widthMm); }
    int bottomEdge() const { return CardBottomEdge(header.scaleY, header.heightMm); }

    bool operator==(const DesignModel&) const = default;

private:
    std::vector<DesignObject>& mutableTable(ObjectKind kind) { return m_tables[int(kind)]; }
    void removeFromZOrder(ObjectKind kind, int index);
    void markDeleted(DesignObject& object);
    QRectF creationRect(const CreateRequest& request) const;
    platform::Result<QRectF> photoRect(QPointF start) const;
    QRectF thumbRect(const CreateRequest& request) const;
    QRectF clampIntoCard(QRectF rect) const;

    std::array<std::vector<DesignObject>, ObjectKindCount> m_tables;
    std::vector<ZOrderEntry> m_zOrder;

    friend class ObjectLinks;
};

} // namespace editor
