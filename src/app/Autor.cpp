/*
 * Builds a small fixed-size dialog with a picture, author details and an OK button. The
 * constructor places everything in pixels and keeps pointers to the value labels and the button in
 * public members, while Qt's parent links own the widgets. A click on OK goes through
 * OKButtonClick() to accept(), which closes the dialog with the Accepted result.
 */
#include "app/Autor.h"

#include <QFrame>

#include "app/Glyphs.h"

namespace zabs {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Author:"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(302, 147);
  setFont(ui::WindowFont());

  auto* panel = new QFrame(this);
  panel->setGeometry(8, 8, 286, 100);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);

  auto* picture = new QLabel(panel);
  picture->setPixmap(ui::AboutPicture());
  picture->setGeometry(10, 10, 64, 64);

  auto* name = new QLabel(QStringLiteral("Name:"), panel);
  name->move(88, 14);
  NameLabel = new QLabel(QStringLiteral("The Zentavor ABS developers"), panel);
  NameLabel->move(130, 14);
  auto* call = new QLabel(QStringLiteral("Call:"), panel);
  call->move(88, 36);
  CallLabel = new QLabel(QStringLiteral("none (a project team)"), panel);
  CallLabel->move(130, 36);
  // Beside the picture, under the call, on as many lines as its text needs.
  ContactLabel = new QLabel(
      QStringLiteral("E-mail and homepage: the project's repository and issue tracker"), panel);
  ContactLabel->setWordWrap(true);
  // Wrapping must be on before the height is measured, and the measured width must match the
  // label's 190 pixels.
  ContactLabel->setGeometry(88, 58, 190, ContactLabel->heightForWidth(190));

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  // The panel's lower edge is at y 108, so the button starts 6 pixels under it and ends at 139, 8
  // above the dialog's edge.
  OKButton->setGeometry(113, 114, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::OKButtonClick() { accept(); }

}  // namespace zabs
