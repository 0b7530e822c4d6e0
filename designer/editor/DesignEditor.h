#pragma once

#include "editor/DesignModel.h"
#include "platform/core/Reporter.h"

#include <QUndoStack>

#include <functional>
#include <optional>

namespace editor {

// The design model behind an undo stack: every change is one undoable
// command (create, delete with its link repairs, move or resize, a property
// change, to front, to back). The design is modified exactly while the stack
// is away from its clean state. Warnings and refusals go to the reporter once,
// when the change is first made, never on undo or redo.
class DesignEditor {
public:
    explicit DesignEditor(platform::Reporter& reporter);

    const DesignModel& model() const { return m_model; }
    QUndoStack& undoStack() { return m_stack; }
    bool modified() const { return !m_stack.isClean(); }

    // Creates an object; a refusal is shown through the reporter (with its
    // title and icon) and gives nullopt.
    std::optional<ZOrderEntry> create(const CreateRequest& request);
    std::optional<ZOrderEntry> createHiddenUserField(const QString& name);
    platform::Status remove(ObjectKind kind, int index);
    // Replaces an object's properties, tag, side and rectangle.
    platform::Status change(const DesignObject& changed);
    // Consecutive moves of one object merge into one command.
    void move(ObjectKind kind, int index, const QRectF& rect);
    void bringToFront(ObjectKind kind, int index);
    void sendToBack(ObjectKind kind, int index);
    platform::Status setCardSize(int widthMm, int heightMm, CardSizeKind kind);
    platform::Status setHeader(const CardHeader& header);

    // Starts afresh (ClearDesign) or from a loaded or saved design; the undo
    // history is dropped and the design is not modified.
    void clear();
    void reset(DesignModel model);
    void markSaved() { m_stack.setClean(); }

private:
    platform::Status apply(const QString& text, const std::function<platform::Status(DesignModel&)>& change,
                           int mergeId = -1);

    platform::Reporter& m_reporter;
    DesignModel m_model;
    QUndoStack m_stack;
};

} // namespace editor
