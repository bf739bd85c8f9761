#pragma once

#include <QWidget>

class QButtonGroup;
class QAbstractButton;

namespace quintor {

class CVelmarDoc;

// The quick filters above the domain list: one small button per letter, one for the names
// that start with a digit and one for every domain. The button of the current filter stays
// pressed, whoever set it (a load resets the filter to every domain).
class CAlphabetBar : public QWidget
{
    Q_OBJECT

public:
    explicit CAlphabetBar(CVelmarDoc &doc, QWidget *parent = nullptr);

    // The button of the gallery item (0-25 letters, 26 digits, 27 every domain).
    QAbstractButton *button(int item) const;
    // The item of the current filter, -1 when it is none of the gallery's (a category).
    int checkedItem() const;

private:
    void choose(int item);
    void sync();

    CVelmarDoc &m_doc;
    QButtonGroup *m_group;
};

} // namespace quintor
