/*
 * Keeps the design model behind a QUndoStack, so each edit becomes one undoable command that holds
 * whole-model snapshots. Every editing method goes through apply, which runs the change on a copy
 * of the model. If the change fails or alters nothing, apply drops it; otherwise it pushes a
 * DesignCommand, whose redo (called by push) copies the new snapshot into the live model. Reporter
 * messages are raised before or during that first run, never on undo or redo. Moves carry a merge
 * id, so a drag becomes one step, while clear and reset drop the history.
 */
#include "editor/DesignEditor.h"

#include <QUndoCommand>

namespace editor {

namespace {

// One change of the model, kept as the model before and after it (a design
// holds at most 64 objects, so a snapshot is small and makes link repairs and
// deletions of copies undo exactly).
class DesignCommand : public QUndoCommand {
public:
    // The command holds a reference to the editor's live model; before and after are its own
    // copies.
    DesignCommand(DesignModel& model, DesignModel before, DesignModel after, const QString& text, int mergeId)
        : QUndoCommand(text), m_model(model), m_before(std::move(before)), m_after(std::move(after)),
          m_mergeId(mergeId)
    {
    }

    // Undo and redo assign the whole model, so the link repairs and z-order changes made with the
    // edit are reverted or reapplied together.
    void undo() override { m_model = m_before; }
    void redo() override { m_model = m_after; }
    int id() const override { return m_mergeId; }
    // QUndoStack asks to merge only with the command on top, and never for id -1. Keeping this
    // command's m_before and taking the newer m_after makes a run of moves undo to the position
    // before the first one.
    bool mergeWith(const QUndoCommand* other) override
    {
        if (other->id() != m_mergeId)
            return false;
        m_after = static_cast<const DesignCommand*>(other)->m_after;
        return true;
    }

private:
    DesignModel& m_model;
    DesignModel m_before, m_after;
    int m_mergeId;
};

// Moves of one object merge: the id tells the object.
int MoveId(ObjectKind kind, int index) { return 1000 + int(kind) * 1000 + index; }

} // namespace

DesignEditor::DesignEditor(platform::Reporter& reporter) : m_reporter(reporter) {}

platform::Status DesignEditor::apply(const QString& text,
                                     const std::function<platform::Status(DesignModel&)>& change, int mergeId)
{
    // The change works on a copy; when it fails, neither the live model nor the stack is touched.
    DesignModel after = m_model;
    if (auto status = change(after); !status)
        return status;
    // An edit that leaves the model equal (a move to the same rectangle, for instance) pushes
    // nothing, so modified() does not change.
    if (after == m_model)
        return {};
    // The before snapshot is copied from m_model when the call is made, before push runs redo and
    // assigns the after snapshot.
    m_stack.push(new DesignCommand(m_model, m_model, std::move(after), text, mergeId));
    return {};
}

std::optional<ZOrderEntry> DesignEditor::create(const CreateRequest& request)
{
    // The refusal is checked here so it is shown with its own title and icon; createObject checks
    // again but only returns the text.
    if (auto refusal = m_model.creationRefusal(request.kind)) {
        m_reporter.show(*refusal);
        return std::nullopt;
    }
    std::optional<ZOrderEntry> made;
    auto status = apply(QStringLiteral("Create %1").arg(KindString(request.kind)), [&](DesignModel& m) {
        auto entry = m.createObject(request);
        if (!entry)
            return platform::Status(platform::Fail(entry.error()));
        made = entry.value();
        return platform::Status();
    });
    // Past the refusal check, the only failure the model's createObject can give is the photo
    // sizing, hence the photo title.
    if (!status) {
        m_reporter.show({QStringLiteral("Photo Object Error"), status.error(), platform::Message::Icon::Information});
        return std::nullopt;
    }
    return made;
}

std::optional<ZOrderEntry> DesignEditor::createHiddenUserField(const QString& name)
{
    // Nothing is reported here: an existing name or a refusal gives nullopt and an unchanged
    // model, so apply pushes no command.
    std::optional<ZOrderEntry> made;
    (void)apply(QStringLiteral("Create user"), [&](DesignModel& m) {
        made = m.createHiddenUserField(name);
        return platform::Status();
    });
    return made;
}

platform::Status DesignEditor::remove(ObjectKind kind, int index)
{
    // The reporter goes into deleteObject, so link-repair warnings appear on this first run only;
    // undo restores the snapshot silently.
    return apply(QStringLiteral("Delete %1").arg(KindString(kind)),
                 [&](DesignModel& m) { return m.deleteObject(kind, index, m_reporter); });
}

platform::Status DesignEditor::change(const DesignObject& changed)
{
    return apply(QStringLiteral("Change %1").arg(KindString(changed.kind)),
                 [&](DesignModel& m) { return m.changeObject(changed); });
}

void DesignEditor::move(ObjectKind kind, int index, const QRectF& rect)
{
    (void)apply(
        QStringLiteral("Move %1").arg(KindString(kind)),
        [&](DesignModel& m) {
            m.moveObject(kind, index, rect);
            return platform::Status();
        },
        MoveId(kind, index));
}

void DesignEditor::bringToFront(ObjectKind kind, int index)
{
    (void)apply(QStringLiteral("Bring to front"), [&](DesignModel& m) {
        m.bringToFront(kind, index);
        return platform::Status();
    });
}

void DesignEditor::sendToBack(ObjectKind kind, int index)
{
    (void)apply(QStringLiteral("Send to back"), [&](DesignModel& m) {
        m.sendToBack(kind, index);
        return platform::Status();
    });
}

platform::Status DesignEditor::setCardSize(int widthMm, int heightMm, CardSizeKind kind)
{
    return apply(QStringLiteral("Card size"),
                 [&](DesignModel& m) { return m.setCardSize(widthMm, heightMm, kind); });
}

platform::Status DesignEditor::setHeader(const CardHeader& header)
{
    return apply(QStringLiteral("Card settings"), [&](DesignModel& m) {
        m.header = header;
        return platform::Status();
    });
}

void DesignEditor::clear()
{
    // Clearing the stack also makes it clean, so modified() is false for the fresh design.
    m_stack.clear();
    m_model.ClearDesign();
}

void DesignEditor::reset(DesignModel model)
{
    m_stack.clear();
    m_model = std::move(model);
}

} // namespace editor
