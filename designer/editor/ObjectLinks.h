#pragma once

#include "editor/DesignObject.h"
#include "platform/core/Reporter.h"

namespace editor {

class DesignModel;

// Keeps the links between objects consistent when an object is renamed or
// deleted. Links follow renames into barcodes, dates, shapes' colour links,
// graphics' driving fields, multi-link elements and stripe parts; deleting an
// object repairs every link to it (all three stripe tracks, every chip link
// that held it) and warns once per link as the designer words it.
class ObjectLinks {
public:
    ObjectLinks(DesignModel& model, platform::Reporter& reporter) : m_model(model), m_reporter(reporter) {}

    // deleted: the object as it was before it was marked deleted.
    void repairAfterDelete(const DesignObject& deleted);

    static void FollowRename(DesignModel& model, const DesignObject& before, const DesignObject& after);

private:
    void warn(const QString& text, const QString& title);
    void repairDate(const DesignObject& date);
    void repairLabel(const DesignObject& label);
    void repairUserField(const DesignObject& field);
    void deleteCopies(const DesignObject& source);
    // Removes the parts with the code and text from every live stripe;
    // true when one was removed.
    bool removeStripeParts(const QString& code, const QString& text);
    // Empties the multi-link elements equal to element; returns how many.
    int removeMultiElements(const QString& element);

    DesignModel& m_model;
    platform::Reporter& m_reporter;
};

} // namespace editor
