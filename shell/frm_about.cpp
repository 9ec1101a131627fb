/*
 * Builds the About dialog in its constructor: a fixed-size window drawn white on black, with a
 * read-only credits text, the program picture at the top right and a title at the top left. Every
 * position and size is given in twips and converted through px and twipsRect.
 */
#include "shell/frm_about.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "shell/version.h"
#include "widgets/fonts.h"
#include "widgets/pictures.h"
#include "widgets/twips.h"

namespace tessaril {

namespace {

// What the credits say below the program's name and version.
const char* const Credits =
    "Edits save states of the role-playing game Tessaril made by ZSNES, snes9x or bsnes-mercury: the "
    "names, levels, hit and magic points, experience, statistics, battle commands and "
    "equipment of the sixteen characters, the party's money, steps and play time, the values "
    "of a battle in progress, and one-shot grants of items, spells, skills and the airship.\n"
    "\n"
    "Only the values the editor shows are written; every other byte of the state stays as "
    "the emulator left it. Keep a copy of a state before you save over it.\n"
    "\n"
    "Found a problem or missing something? Please report it on the project's issue tracker.\n";

}  // namespace

frmAbout::frmAbout(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("About Tessaril Editor"));
    setWindowIcon(pictures::AboutIcon());
    setFont(fonts::Window());
    // The window cannot be resized: 5160 by 4755 twips.
    setFixedSize(px(5160), px(4755));
    // Removes the title bar's context-help button, which the dialog has no use for.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Sets both Window and Base to black, so the text box's background matches the dialog's.
    QPalette whiteOnBlack = palette();
    whiteOnBlack.setColor(QPalette::Window, Qt::black);
    whiteOnBlack.setColor(QPalette::Base, Qt::black);
    whiteOnBlack.setColor(QPalette::WindowText, Qt::white);
    whiteOnBlack.setColor(QPalette::Text, Qt::white);
    setPalette(whiteOnBlack);
    // Without this, the black Window color would not be painted behind the dialog.
    setAutoFillBackground(true);

    auto* txtAbout = new QPlainTextEdit(this);
    txtAbout->setObjectName(QStringLiteral("txtAbout"));
    txtAbout->setGeometry(twipsRect({120, 960, 4935, 3855}));
    txtAbout->setFont(fonts::SmallCaption());
    // A blank line, the editor's caption, another blank line, then the credits.
    txtAbout->setPlainText("\n" + EditorCaption() + "\n\n" + QString::fromUtf8(Credits));
    txtAbout->setReadOnly(true);
    // Neither scroll bar is ever shown, so the credits must fit the 4935 by 3855 twip box to be
    // seen whole.
    txtAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box has no visible label, so screen readers get this name instead.
    txtAbout->setAccessibleName(QStringLiteral("Credits"));

    auto* imgAbout = new QLabel(this);
    imgAbout->setObjectName(QStringLiteral("imgAbout"));
    // A 720-twip square in the top right; it starts at 4320, right of the title, which ends at
    // 4005.
    imgAbout->setGeometry(twipsRect({4320, 120, 720, 720}));
    imgAbout->setPixmap(pictures::WindowIcon());

    auto* title = new QLabel(QStringLiteral("Tessaril Editor"), this);
    title->setObjectName(QStringLiteral("lblAbout(0)"));
    title->setGeometry(twipsRect({120, 120, 3885, 555}));
    title->setFont(fonts::AboutTitle());
}

}  // namespace tessaril
