/*
 * Turns each platform::Message into a modal QMessageBox over the parent window and turns the
 * button pressed back into a platform answer. IconOf and ButtonOf map the message's icon and
 * default answer onto Qt's values. show builds the box from the message's button set, runs it and
 * maps the result, folding any other outcome onto the answer that set treats as "no".
 */
#include "workstation/widgets/MessageBoxReporter.h"

#include <QMessageBox>

namespace workstation {

namespace {

// None, and any value without a case, falls through to NoIcon, so the box shows no picture.
QMessageBox::Icon IconOf(platform::Message::Icon icon)
{
    switch (icon) {
    case platform::Message::Icon::Information: return QMessageBox::Information;
    case platform::Message::Icon::Exclamation: return QMessageBox::Warning;
    case platform::Message::Icon::Stop: return QMessageBox::Critical;
    case platform::Message::Icon::Question: return QMessageBox::Question;
    case platform::Message::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Ok has no case body of its own and reaches the final return, which also gives Ok for any value
// outside the enum.
QMessageBox::StandardButton ButtonOf(platform::Message::Answer answer)
{
    switch (answer) {
    case platform::Message::Answer::Yes: return QMessageBox::Yes;
    case platform::Message::Answer::No: return QMessageBox::No;
    case platform::Message::Answer::Cancel: return QMessageBox::Cancel;
    case platform::Message::Answer::Retry: return QMessageBox::Retry;
    case platform::Message::Answer::Ok: break;
    }
    return QMessageBox::Ok;
}

} // namespace

platform::Message::Answer MessageBoxReporter::show(const platform::Message& message)
{
    using Buttons = platform::Message::Buttons;
    QMessageBox box(IconOf(message.icon), message.caption, message.text, QMessageBox::NoButton, m_parent);
    // The box is built with NoButton, so only the buttons this switch adds for the message's set
    // appear.
    switch (message.buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    box.setDefaultButton(ButtonOf(message.defaultAnswer));
    // exec blocks until the box closes and returns the standard button that closed it.
    switch (box.exec()) {
    case QMessageBox::Yes: return platform::Message::Answer::Yes;
    case QMessageBox::No: return platform::Message::Answer::No;
    case QMessageBox::Cancel: return platform::Message::Answer::Cancel;
    case QMessageBox::Retry: return platform::Message::Answer::Retry;
    // Any other result, such as Ok, becomes Cancel when the set had a Cancel button, No for a
    // Yes/No box and Ok otherwise.
    default:
        if (message.buttons == Buttons::YesNoCancel || message.buttons == Buttons::RetryCancel)
            return platform::Message::Answer::Cancel;
        return message.buttons == Buttons::YesNo ? platform::Message::Answer::No : platform::Message::Answer::Ok;
    }
}

} // namespace workstation
