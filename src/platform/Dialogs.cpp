#include "Dialogs.h"

#include <QDebug>

namespace {
DialogService*& CurrentService() {
    static DialogService* service = nullptr;
    return service;
}

MsgResult DefaultAnswer(const MsgBoxRequest& r) {
    if (r.defaultButton) return *r.defaultButton;
    return r.buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
}
} // namespace

MsgResult UnattendedAnswer(const MsgBoxRequest& r) {
    if (r.unattendedAnswer) return *r.unattendedAnswer;
    return r.buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Ok;
}

DialogService* DialogService::Current() {
    return CurrentService();
}
void DialogService::SetCurrent(DialogService* service) {
    CurrentService() = service;
}

MsgResult MsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& title,
                 std::optional<MsgResult> defaultButton) {
    MsgBoxRequest r{text, title, buttons, icon, defaultButton, std::nullopt};
    if (DialogService* s = DialogService::Current()) return s->MsgBox(r);
    qWarning().noquote() << title << ":" << text;
    return DefaultAnswer(r);
}

MsgResult ScriptedDialogs::MsgBox(const MsgBoxRequest& request) {
    MsgResult answer = DefaultAnswer(request);
    if (!answers.empty()) {
        answer = answers.front();
        answers.erase(answers.begin());
    }
    shown.push_back({request, answer});
    return answer;
}

void ScriptedDialogs::Popup(const QString& message, long milliseconds) {
    popups.emplace_back(message, milliseconds);
}

std::optional<QColor> ScriptedDialogs::ChooseColor() {
    ++colorDialogs;
    if (colors.empty()) return std::nullopt;
    auto c = colors.front();
    colors.erase(colors.begin());
    return c;
}

void ScriptedDialogs::ShowPreview() {
    ++previews;
    if (onPreview) onPreview();
}
