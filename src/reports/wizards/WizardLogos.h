// The three logo pictures of the wizards' first page (imLogo, ImLogo1, ImLogo2), which follow the
// user onto the pages shown: a strip along the page's foot, so they cover nothing of the page.
#pragma once
#include <QWidget>

class QLabel;

class TWizardLogos : public QWidget {
    Q_OBJECT
public:
    // Made on the first page, at its foot.
    explicit TWizardLogos(QWidget* firstPage);
    // Moves the strip onto the page (nothing when it is there already).
    void MoveTo(QWidget* page);

    QLabel* imLogo = nullptr;
    QLabel* ImLogo1 = nullptr;
    QLabel* ImLogo2 = nullptr;
};
