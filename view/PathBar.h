#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QMovie;
class QPushButton;
class QToolButton;

// The input frame of the compare window: both path boxes with their browse buttons, the
// scan choices and the filter, and the Go button, in whose place the search animation
// plays while the window is busy.
class PathBar : public QFrame {
    Q_OBJECT

public:
    explicit PathBar(QWidget *parent = nullptr);

    QComboBox *pathBox(int side) const { return m_path[side ? 1 : 0]; }
    QPushButton *browseButton(int side) const { return m_browse[side ? 1 : 0]; }
    QComboBox *filterBox() const { return m_filter; }
    QComboBox *incSubBox() const { return m_incSub; }
    QComboBox *levelsBox() const { return m_levels; }
    QComboBox *attribBox() const { return m_attrib; }
    QToolButton *goButton() const { return m_go; }

    void FillOptionCombos();
    // Plays or stops the search animation; a missing clip leaves it empty.
    void PlaySearchAnimation(bool on);
    bool isAnimationPlaying() const;

signals:
    // Enter in a path box, the filter box or one of the scan choices.
    void enterPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_path[2];
    QPushButton *m_browse[2];
    QComboBox *m_filter;
    QComboBox *m_incSub;
    QComboBox *m_levels;
    QComboBox *m_attrib;
    QToolButton *m_go;
    QLabel *m_animation;
    QMovie *m_movie = nullptr;
};
