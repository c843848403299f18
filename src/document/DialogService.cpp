#include "DialogService.h"

#include "FrmMap.h"
#include "FrmPreView.h"
#include "frmMsgBox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QColorDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace {
// The button that DismissOpenDialogs() presses.
const char* const kUnattended = "plandraUnattended";

// A message box centred over the editor, or over the screen while the editor is not shown yet
// (a start-up error), and above the always-on-top editor also where no window manager keeps
// dialogs above their owner.
class OwnedMessageBox : public QMessageBox {
public:
    explicit OwnedMessageBox(QWidget* owner) : QMessageBox(owner), m_owner(owner) {
        if (owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }

    // A Yes/No question is answered by one of its buttons only: Escape and the window's close
    // button leave it open, as they did on the original desktop.
    void SetAnswerRequired() { m_answerRequired = true; }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (m_answerRequired && e->matches(QKeySequence::Cancel)) return e->accept();
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (m_answerRequired && !clickedButton()) return e->ignore();
        QMessageBox::closeEvent(e);
    }
    void showEvent(QShowEvent* e) override {
        // The box has its final size only once QMessageBox has laid it out here.
        QMessageBox::showEvent(e);
        QRect area;
        if (m_owner && m_owner->isVisible()) {
            area = m_owner->frameGeometry();
        } else {
            const QScreen* s =
                m_owner && m_owner->screen() ? m_owner->screen() : QGuiApplication::primaryScreen();
            if (s) area = s->availableGeometry();
        }
        if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
        QTimer::singleShot(0, this, [this] {
            raise();
            activateWindow();
        });
    }

private:
    QWidget* m_owner;
    bool m_answerRequired = false;
};

// The chooser opens in its short form: the basic and the custom colours only. The spectrum, the
// sliders, the value boxes and the buttons that serve them (pick from the screen, add to the
// custom colours) form the full form, which a button below the grids opens.
void ShortForm(QColorDialog& dialog) {
    auto* layout = qobject_cast<QBoxLayout*>(dialog.layout());
    if (!layout) return;
    QList<QWidget*> full;
    for (QObject* child : dialog.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow()) continue;
        const QByteArray kind = w->metaObject()->className();
        // The grids' captions name their grid; the one other label tells how to pick from the
        // screen.
        auto* label = qobject_cast<QLabel*>(w);
        if (kind == "QColorPicker" || kind == "QColorLuminancePicker" || kind == "QColorShower" ||
            kind == "QPushButton" || (label && !label->buddy()))
            full << w;
    }
    if (full.isEmpty()) return;
    for (QWidget* w : full)
        w->hide();
    auto* more = new QPushButton(QStringLiteral("사용자 지정 색 만들기(&D) >>"), &dialog);
    more->setObjectName("fullForm");
    more->setAutoDefault(false);
    layout->insertWidget(layout->count() - 1, more, 0, Qt::AlignLeft);
    QObject::connect(more, &QPushButton::clicked, &dialog, [full, more] {
        for (QWidget* w : full)
            w->show();
        more->hide();
    });
}

// A closed dialog hands the keyboard back to the editor, which stays the active window.
void GiveBackActivation(QWidget* owner) {
    if (owner && owner->isVisible() && !owner->isActiveWindow()) owner->activateWindow();
}
} // namespace

void DismissOpenDialogs(const QWidget* keep) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == keep || !w->isVisible()) continue;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            QAbstractButton* answer = nullptr;
            for (QAbstractButton* b : box->buttons())
                if (b->property(kUnattended).toBool()) answer = b;
            std::fprintf(stderr, "plandra: %s -> %s\n", qPrintable(box->text()),
                         answer ? qPrintable(answer->text()) : "closed");
            if (answer)
                answer->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
        }
    }
}

MsgResult QtDialogService::MsgBox(const MsgBoxRequest& r) {
    OwnedMessageBox box(m_owner);
    box.setWindowTitle(r.title);
    box.setText(r.text);
    box.setTextFormat(Qt::PlainText);
    switch (r.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    if (r.buttons == MsgButtons::OkOnly) {
        QPushButton* ok = box.addButton(QStringLiteral("확인"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        ok->setProperty(kUnattended, true);
        box.exec();
        GiveBackActivation(m_owner);
        return MsgResult::Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("예(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("아니요(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(r.defaultButton == MsgResult::No ? no : yes);
    box.SetAnswerRequired();
    (UnattendedAnswer(r) == MsgResult::Yes ? yes : no)->setProperty(kUnattended, true);
    box.exec();
    GiveBackActivation(m_owner);
    return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
}

void QtDialogService::Popup(const QString& message, long milliseconds) {
    frmMsgBox popup(m_owner);
    popup.InitForm(message, milliseconds);
    popup.exec();
    GiveBackActivation(m_owner);
}

std::optional<QColor> QtDialogService::ChooseColor() {
    // The custom slots start white every time; what the user defines there is not kept.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    QColorDialog dialog(m_owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog, false);
    ShortForm(dialog);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    GiveBackActivation(m_owner);
    if (!chosen) return std::nullopt;
    return dialog.selectedColor();
}

void QtDialogService::ShowPreview() {
    // The editor's print button leaves its sheet while the preview is open.
    const auto* editor = qobject_cast<const FrmMap*>(m_owner);
    FrmPreView_Show(m_owner, editor ? editor->PrintSheet() : std::nullopt, this);
    GiveBackActivation(m_owner);
}
