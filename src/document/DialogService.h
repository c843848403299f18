#pragma once
// The real dialogs of the editor window, each parented to it so that it appears above the
// always-on-top editor.
#include "Dialogs.h"

class QWidget;

class QtDialogService : public DialogService {
public:
    explicit QtDialogService(QWidget* owner) : m_owner(owner) {}
    MsgResult MsgBox(const MsgBoxRequest& request) override;
    void Popup(const QString& message, long milliseconds) override;
    std::optional<QColor> ChooseColor() override;
    void ShowPreview() override;

private:
    QWidget* m_owner;
};
