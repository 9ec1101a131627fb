#pragma once
// The party-wide pages: page switching of the two right-hand strips, the Items page,
// the clamped fields, and the values and grant choices the writer reads.
// It finds its controls in the window by their object names.

#include <QObject>
#include <memory>
#include <string>

#include "document/save_state.h"

class QEvent;
class QWidget;

namespace tessaril {

class PartyPages : public QObject {
    Q_OBJECT
public:
    explicit PartyPages(QWidget* window);
    ~PartyPages() override;

    // Puts the loaded texts into the fields (their change handlers run) and the clothes entry.
    void showLoaded(const LoadedState& state);
    PartyTexts texts() const;
    std::string lockeClothesText() const;
    GrantChoices grants() const;

    void tbsOptions1_Click();
    void tbsOptions1_KeyDown(int keyCode, int shift);
    void tbsOptions2_Click();
    void tbsOptions2_KeyDown(int keyCode, int shift);
    void optItems_Click(int index);
    void optItems_MouseMove(int index);
    void lblItems_MouseMove(int index);
    void lblClearout_MouseMove();
    void lblClearout_Click();
    void txtMinutes_Change();
    void txtSeconds_Change();
    void txtBTime_Change(int index);
    void txtCoarl_Change();

protected:
    // MouseMove of the Items rows and Click of lblClearout.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controls;
    std::unique_ptr<Controls> m_controls;
};

}  // namespace tessaril
