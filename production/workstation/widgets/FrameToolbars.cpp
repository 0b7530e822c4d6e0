/*
 * Creates one hidden QToolBar per AllToolbars layout on the main window and fills it with the
 * shared command actions. show picks the bars to display, re-adds them in order and records them
 * in m_shown. fitRow then decides, from a given width, whether the first two shown bars share a
 * row or the second starts a new row. visible reports the bars that are not hidden.
 */
#include "workstation/widgets/FrameToolbars.h"

#include "workstation/widgets/CommandActions.h"

#include <QAction>
#include <algorithm>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace workstation {

namespace {

// Picture and smallest button sizes in pixels at 100 % (width x height); a
// button grows with its text.
QSize PictureSize(ButtonSize size) { return size == ButtonSize::Side ? QSize(40, 40) : QSize(48, 48); }
QSize ButtonMinimum(ButtonSize size) { return size == ButtonSize::Side ? QSize(59, 69) : QSize(58, 94); }
constexpr int SeparatorSlotWidth = 2;

// Only Right maps to the right area; any other edge maps to the bottom area.
Qt::ToolBarArea AreaOf(DockEdge edge) { return edge == DockEdge::Right ? Qt::RightToolBarArea : Qt::BottomToolBarArea; }

QString ObjectName(Toolbar id) { return QStringLiteral("toolbar%1").arg(static_cast<int>(id)); }

} // namespace

FrameToolbars::FrameToolbars(QMainWindow& frame, const CommandActions& actions)
    : m_frame(frame)
{
    for (const ToolbarLayout& layout : AllToolbars()) {
        auto* bar = new QToolBar(layout.title, &frame);
        bar->setObjectName(ObjectName(layout.id));
        bar->setAllowedAreas(AreaOf(layout.edge));
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        bar->setIconSize(PictureSize(layout.size));
        if (layout.edge == DockEdge::Right)
            bar->setOrientation(Qt::Vertical);
        // Command::None entries in a layout mark separators. Consecutive entries are counted and
        // emitted together just before the next button.
        int pendingSeparators = 0;
        const auto flushSeparators = [&] {
            // One entry gives an ordinary separator; more give a blank gap 2 px wide per entry, so
            // three entries give a 6-by-1 gap. Entries after the last button are never emitted.
            if (pendingSeparators == 1) {
                bar->addSeparator();
            } else if (pendingSeparators > 1) {
                auto* gap = new QWidget(bar);
                gap->setFixedSize(pendingSeparators * SeparatorSlotWidth, 1);
                bar->addWidget(gap);
            }
            pendingSeparators = 0;
        };
        for (Command command : layout.buttons) {
            if (command == Command::None) {
                ++pendingSeparators;
                continue;
            }
            flushSeparators();
            QAction* action = actions.action(command);
            bar->addAction(action);
            // The minimum size is applied only when the action is shown as a tool button.
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                button->setMinimumSize(ButtonMinimum(layout.size));
        }
        frame.addToolBar(AreaOf(layout.edge), bar);
        // Every bar starts hidden; only show makes bars appear.
        bar->hide();
        m_toolbars[layout.id] = bar;
    }
}

void FrameToolbars::show(const std::vector<Toolbar>& shown)
{
    const auto wanted = [&](Toolbar id) { return std::find(shown.begin(), shown.end(), id) != shown.end(); };
    // Bars that are not wanted are hidden before the wanted ones are placed and shown.
    for (auto& [id, bar] : m_toolbars)
        if (!wanted(id))
            bar->hide();
    // The main toolbar, then its side bar to its right in the same row,
    // unless the operator floated one of them: adding moves a bar to the end
    // of its edge's row.
    for (Toolbar id : shown) {
        // at() throws std::out_of_range for an id that the constructor did not create.
        QToolBar* bar = m_toolbars.at(id);
        if (!bar->isFloating())
            m_frame.addToolBar(AreaOf(SpecOf(id).edge), bar);
        bar->show();
    }
    m_shown = shown;
    fitRow(m_frame.width());
}

void FrameToolbars::fitRow(int width)
{
    // With fewer than two bars shown there is no row to fit.
    if (m_shown.size() < 2)
        return;
    QToolBar* main = m_toolbars.at(m_shown[0]);
    QToolBar* side = m_toolbars.at(m_shown[1]);
    if (main->isFloating() || side->isFloating())
        return;
    // The pair fits when both hinted widths plus 8 px are within the width; for example, 500 + 300
    // + 8 = 808 fits in 810 but not in 800.
    const bool fits = main->sizeHint().width() + side->sizeHint().width() + 8 <= width;
    const bool broken = m_frame.toolBarBreak(side);
    // The break is inserted or removed only when its current state disagrees with whether the pair
    // fits.
    if (fits && broken)
        m_frame.removeToolBarBreak(side);
    else if (!fits && !broken)
        m_frame.insertToolBarBreak(side);
}

QToolBar* FrameToolbars::toolbar(Toolbar id) const { return m_toolbars.at(id); }

std::vector<Toolbar> FrameToolbars::visible() const
{
    std::vector<Toolbar> shown;
    for (const auto& [id, bar] : m_toolbars)
        if (!bar->isHidden())
            shown.push_back(id);
    return shown;
}

} // namespace workstation
