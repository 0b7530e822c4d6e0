/*
 * Tests DesignEditor's undo stack and reporting. Each accepted edit pushes one undo command, and
 * successive moves of the same object merge. A delete that repairs links is a single command, and
 * its warning is not repeated on redo. modified() follows the stack's saved state. A refused edit
 * reports once and pushes nothing.
 */
#include "editor/DesignEditor.h"
#include "tests/support/RecordingReporter.h"

#include <gtest/gtest.h>

using namespace editor;

TEST(DesignEditor, EveryChangeUndoesAndRedoesExactly)
{
    testsupport::RecordingReporter reporter;
    DesignEditor editor(reporter);
    const DesignModel fresh = editor.model();
    EXPECT_FALSE(editor.modified());

    auto field = editor.create({ObjectKind::User, {40, 40}, {120, 80}});
    auto barcode = editor.create({ObjectKind::Barcode, {40, 100}, {200, 160}});
    ASSERT_TRUE(field && barcode);
    DesignObject linked = *editor.model().object(*barcode);
    auto& b = linked.as<BarcodeProps>();
    b.linkType = QStringLiteral("user");
    b.linkName = editor.model().nameOf(ObjectKind::User, field->index);
    b.linkIndex = field->index;
    ASSERT_TRUE(editor.change(linked).ok());
    editor.move(ObjectKind::Barcode, barcode->index, QRectF(60, 100, 160, 60));
    // Moving the same object twice in a row gives one undo command.
    editor.move(ObjectKind::Barcode, barcode->index, QRectF(70, 110, 160, 60));   // merges
    editor.sendToBack(ObjectKind::Barcode, barcode->index);
    const DesignModel beforeDelete = editor.model();
    ASSERT_TRUE(editor.remove(ObjectKind::User, field->index).ok());
    EXPECT_EQ(reporter.messages.size(), 1u);
    // Deleting the linked field switches the barcode's link to serial and reports one warning.
    EXPECT_EQ(editor.model().object(*barcode)->as<BarcodeProps>().linkType, QStringLiteral("serial"));
    // Six commands: two creates, the link change, the merged moves, sendToBack and the delete.
    EXPECT_EQ(editor.undoStack().count(), 6);

    editor.undoStack().undo();   // the deletion and its link repair
    // One undo restores both the deleted field and the barcode's link.
    EXPECT_EQ(editor.model(), beforeDelete);
    editor.undoStack().redo();
    EXPECT_TRUE(editor.model().object(*field)->deleted());
    EXPECT_EQ(reporter.messages.size(), 1u);   // no second warning on redo

    while (editor.undoStack().canUndo())
        editor.undoStack().undo();
    // Undoing all six commands brings back the fresh model exactly.
    EXPECT_EQ(editor.model(), fresh);
    EXPECT_FALSE(editor.modified());
}

TEST(DesignEditor, ModifiedFollowsTheCleanState)
{
    testsupport::RecordingReporter reporter;
    DesignEditor editor(reporter);
    editor.create({ObjectKind::Label, {40, 40}, {120, 80}});
    EXPECT_TRUE(editor.modified());
    editor.markSaved();
    EXPECT_FALSE(editor.modified());
    // Undoing past the saved point counts as modified again, and redoing back to it clears that.
    editor.undoStack().undo();
    EXPECT_TRUE(editor.modified());
    editor.undoStack().redo();
    EXPECT_FALSE(editor.modified());
}

TEST(DesignEditor, RefusalsAreShownOnceAndChangeNothing)
{
    testsupport::RecordingReporter reporter;
    DesignEditor editor(reporter);
    ASSERT_TRUE(editor.create({ObjectKind::Stripe, {40, 40}, {120, 80}}));
    // A second stripe is refused with a "Magnetic Stripe Object Error" message, and the stack
    // keeps only the first create.
    EXPECT_FALSE(editor.create({ObjectKind::Stripe, {40, 40}, {120, 80}}));
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].caption, QStringLiteral("Magnetic Stripe Object Error"));
    EXPECT_EQ(editor.undoStack().count(), 1);
    // Removing a User object that was never created fails and adds nothing to the stack.
    EXPECT_FALSE(editor.remove(ObjectKind::User, 1).ok());
    EXPECT_EQ(editor.undoStack().count(), 1);
}
