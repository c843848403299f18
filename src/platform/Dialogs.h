#pragma once
// Every message box, popup, colour dialog and print preview is opened through one service
// object of the editor window, so that tests can answer them and read what was shown.
#include <QColor>
#include <QString>

#include <optional>

enum class MsgButtons { OkOnly, YesNo };
enum class MsgIcon { None, Question, Information, Warning, Critical };
enum class MsgResult { Ok, Yes, No };

struct MsgBoxRequest {
    QString text;
    QString title = QStringLiteral("Plandra");
    MsgButtons buttons = MsgButtons::OkOnly;
    MsgIcon icon = MsgIcon::None;
    // The button that Enter presses: the first one unless said otherwise.
    std::optional<MsgResult> defaultButton;
    // The answer when nobody can be asked (the session ends, a signal): the one that changes
    // nothing (No, or OK) unless the question says otherwise.
    std::optional<MsgResult> unattendedAnswer;
};

// The answer given to a question that nobody can answer.
MsgResult UnattendedAnswer(const MsgBoxRequest& request);
// The answer of the default button: what Enter gives.
MsgResult DefaultAnswer(const MsgBoxRequest& request);

class DialogService {
public:
    virtual ~DialogService() = default;
    virtual MsgResult MsgBox(const MsgBoxRequest& request) = 0;
    // The timed notification popup, modal until it closes itself.
    virtual void Popup(const QString& message, long milliseconds) = 0;
    // The colour chooser; nothing when cancelled.
    virtual std::optional<QColor> ChooseColor() = 0;
    // The print preview, modal.
    virtual void ShowPreview() = 0;

    // The service that MsgBox() below uses; the editor window installs its own.
    static DialogService* Current();
    static void SetCurrent(DialogService* service);
};

// A message box through the current service (without one, the text goes to the log and the
// first button is the answer).
MsgResult MsgBox(const QString& text, MsgButtons buttons = MsgButtons::OkOnly,
                 MsgIcon icon = MsgIcon::None, const QString& title = QStringLiteral("Plandra"),
                 std::optional<MsgResult> defaultButton = std::nullopt);
