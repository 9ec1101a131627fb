/*
 * Lays out the character page's controls on the given widget through one Form and returns them as
 * a CharacterControls, whose boxes CharacterPage then connects to its handlers. Each control is
 * placed by a rectangle of left, top, width and height. The rows are separated by full-width
 * lines, and each combo is handed the label built just before it. focusOrder lists the same
 * controls in the order Tab visits them, which is not the order they are built in.
 */
#include "pages/character/character_rows.h"

#include <QCheckBox>
#include <QLabel>

#include "widgets/click_combo.h"
#include "widgets/form.h"
#include "widgets/limited_line_edit.h"

namespace tessaril {

namespace {

constexpr int LineWidth = 5400;  // the separators run the full width of the page's content

}  // namespace

// Controls in one row share a top coordinate: 0, 720, 1440 and 1920, 2760, then 3480, 3960 and
// 4440. Each line lies between two rows; for example, 480 falls between rows 0 and 720.
CharacterControls BuildCharacterRows(QWidget* page)
{
    using namespace catalogues;
    CharacterControls c;
    Form form(page);

    form.label("Label1(0)", {0, 0, 600, 210}, "Name:");
    // The name box's number is the record's name length. txtName_Change copies exactly that many
    // encoded bytes back into the record.
    c.txtName = form.text("txtName", {600, 0, 855, 255}, int(layout::record::NameLength), "Name");
    form.label("Label1(1)", {1800, 0, 600, 210}, "Level:");
    c.txtLevel = form.text("txtLevel", {2400, 0, 495, 255}, 2, "Level");
    QLabel* face = form.label("Label1(2)", {3240, 0, 600, 210}, "Face:");
    c.cboFace = form.combo("cboFace", {3840, 0, 1575, 330}, Portraits, "Face", face);
    form.line("Line1(0)", 480, LineWidth);

    form.label("Label1(3)", {0, 720, 360, 210},
               "HP:", {.tip = "Hit points: current (left box) and maximum (right box)"});
    c.txtHPL = form.text("txtHPL", {360, 720, 615, 255}, 4, "HP (left)", {.tip = "Current hit points"});
    c.txtHPR = form.text("txtHPR", {1080, 720, 615, 255}, 4, "HP (right)", {.tip = "Maximum hit points"});
    form.label("Label1(4)", {2040, 720, 360, 210},
               "MP:", {.tip = "Magic points: current (left box) and maximum (right box)"});
    c.txtMPL = form.text("txtMPL", {2400, 720, 615, 255}, 4, "MP (left)", {.tip = "Current magic points"});
    c.txtMPR = form.text("txtMPR", {3120, 720, 615, 255}, 4, "MP (right)", {.tip = "Maximum magic points"});
    form.label("Label1(5)", {4080, 720, 480, 210}, "Exp:");
    c.txtExp = form.text("txtExp", {4560, 720, 855, 255}, 7, "Experience");
    form.line("Line1(1)", 1200, LineWidth);

    QLabel* skill1 = form.label("Label1(6)", {0, 1440, 720, 210}, "Skill #1:");
    c.cboSkill[0] = form.combo("cboSkill(0)", {720, 1440, 1215, 330}, Commands, "Skill #1", skill1);
    QLabel* skill2 = form.label("Label1(7)", {2280, 1440, 720, 210}, "Skill #2:");
    c.cboSkill[1] = form.combo("cboSkill(1)", {3000, 1440, 1215, 330}, Commands, "Skill #2", skill2);
    // chkFloat passes an empty fifth argument. Check1 passes the unshortened caption there, next
    // to its shortened "No Ailmnts".
    c.chkFloat = form.check("chkFloat", {4440, 1440, 735, 255}, "Float", {},
                            {.tip = "Ticked: the second status byte of the character shown is set to 255, "
                                    "Float included. Unticked: that byte is set to 0."});
    QLabel* skill3 = form.label("Label1(8)", {0, 1920, 720, 210}, "Skill #3:");
    c.cboSkill[2] = form.combo("cboSkill(2)", {720, 1920, 1215, 330}, Commands, "Skill #3", skill3);
    QLabel* skill4 = form.label("Label1(9)", {2280, 1920, 720, 210}, "Skill #4:");
    c.cboSkill[3] = form.combo("cboSkill(3)", {3000, 1920, 1215, 330}, Commands, "Skill #4", skill4);
    c.Check1 =
        form.check("Check1", {4440, 1920, 1095, 255}, "No Ailmnts", "No Ailments",
                   {.tip = "No ailments: ticking it clears the first status byte of the character "
                           "shown, curing the ailments it holds. Unticking brings nothing back; to cure "
                           "another character, untick and tick it again."});
    form.line("Line1(2)", 2520, LineWidth);

    form.label("Label1(10)", {0, 2760, 480, 210}, "Vigor:");
    // The four statistics pass 0 where the other text boxes pass 2, 4 or 7. CharacterPage's
    // handlers instead clamp each statistic's text to a byte as it changes.
    c.txtVigor = form.text("txtVigor", {480, 2760, 495, 255}, 0, "Vigor");
    form.label("Label1(12)", {1200, 2760, 600, 210}, "Speed:");
    c.txtSpeed = form.text("txtSpeed", {1800, 2760, 495, 255}, 0, "Speed");
    form.label("Label1(11)", {2520, 2760, 720, 210}, "Stamina:");
    c.txtStamina = form.text("txtStamina", {3240, 2760, 495, 255}, 0, "Stamina");
    form.label("Label1(13)", {3960, 2760, 840, 210}, "M. Power:");
    c.txtMPower = form.text("txtMPower", {4800, 2760, 495, 255}, 0, "Magic Power");
    form.line("Line1(3)", 3240, LineWidth);

    // The equipment rows are built across the page, each pairing a left-column box with a
    // right-column one. Their tab order differs: see focusOrder.
    QLabel* lhand = form.label("Label1(14)", {0, 3480, 720, 210}, "L Hand:");
    c.cboLHand = form.combo("cboLHand", {720, 3480, 1815, 330}, Weapons, "Left Hand", lhand);
    QLabel* armor = form.label("Label1(17)", {3000, 3480, 600, 210}, "Armor:");
    c.cboArmor = form.combo("cboArmor", {3600, 3480, 1815, 330}, Armors, "Armor", armor);
    QLabel* rhand = form.label("Label1(15)", {0, 3960, 720, 210}, "R Hand:");
    c.cboRHand = form.combo("cboRHand", {720, 3960, 1815, 330}, Weapons, "Right Hand", rhand);
    QLabel* relic1 = form.label("Label1(18)", {3000, 3960, 600, 210}, "Relic 1:");
    c.cboRelic_1 = form.combo("cboRelic_1", {3600, 3960, 1815, 330}, Relics, "Relic 1", relic1);
    QLabel* helmet = form.label("Label1(16)", {0, 4440, 720, 210}, "Helmet:");
    c.cboHelmet = form.combo("cboHelmet", {720, 4440, 1815, 330}, Helmets, "Helmet", helmet);
    QLabel* relic2 = form.label("Label1(19)", {3000, 4440, 600, 210}, "Relic 2:");
    c.cboRelic_2 = form.combo("cboRelic_2", {3600, 4440, 1815, 330}, Relics, "Relic 2", relic2);
    return c;
}

std::vector<QWidget*> CharacterControls::focusOrder() const
{
    // Tab takes the first row, then the points and experience, in build order.
    std::vector<QWidget*> order{txtName, txtLevel, cboFace, txtHPL, txtHPR, txtMPL, txtMPR, txtExp};
    order.insert(order.end(), cboSkill.begin(), cboSkill.end());
    // Both check boxes come after all four skills, although they sit beside the second and fourth.
    // Tab then goes down the left equipment column (hands, then helmet) before the right one
    // (armour, then the relics).
    order.insert(order.end(), {chkFloat, Check1, txtVigor, txtSpeed, txtStamina, txtMPower, cboLHand,
                               cboRHand, cboHelmet, cboArmor, cboRelic_1, cboRelic_2});
    return order;
}

}  // namespace tessaril
