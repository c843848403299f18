#include "Dialogs.h"

#include <QDebug>

namespace {
DialogService*& CurrentService() {
    static DialogService* service = nullptr;
    return service;
}
} // namespace

MsgResult DefaultAnswer(const MsgBoxRequest& r) {
    if (r.defaultButton) return *r.defaultButton;
    return r.buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
}

// Unlike DefaultAnswer(), a plain Yes/No question gets No here, so nothing is changed without a
// user.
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
