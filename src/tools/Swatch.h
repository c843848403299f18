#pragma once
#include <QFrame>

#include <cstdint>

// A colour swatch: a small box whose background colour is the setting.
class Swatch : public QFrame {
    Q_OBJECT
public:
    explicit Swatch(QWidget* parent);
    std::int32_t BackColor() const { return m_color; }
    void SetBackColor(std::int32_t color);
signals:
    void Click();
    void ColorChanged();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::int32_t m_color = 0;
};
