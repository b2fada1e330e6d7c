/*
 * Turns the report's font, picture and colour values into Qt ones. TFont copies another font or
 * becomes a QFont, TPicture reads a file's raw bytes, and ColorToQColor maps some named colours to
 * the application palette and all other values to RGB.
 */
#include "engine/QRGraphics.h"
#include <QFile>
#include <QGuiApplication>
#include <QPalette>

void TFont::Assign(const TFont& other)
{
    FCharset = other.FCharset;
    FColor = other.FColor;
    FName = other.FName;
    FSize = other.FSize;
    FStyle = other.FStyle;
}

QFont TFont::ToQFont() const
{
    QFont font(FName);
    // Qt needs a positive point size, so a size of zero or less becomes 1.
    font.setPointSize(FSize > 0 ? FSize : 1);
    font.setBold(FStyle.testFlag(QR::fsBold));
    font.setItalic(FStyle.testFlag(QR::fsItalic));
    font.setUnderline(FStyle.testFlag(QR::fsUnderline));
    font.setStrikeOut(FStyle.testFlag(QR::fsStrikeOut));
    return font;
}

bool TPicture::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // If the file cannot be opened, FData keeps its earlier bytes.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    FData = file.readAll();
    return true;
}

QColor ColorToQColor(TColor color)
{
    // Checked before the general negative test below, so that these named values get their own
    // palette roles.
    if (color == QR::clDefault || color == QR::clWindow)
        return QGuiApplication::palette().color(QPalette::Base);
    if (color == QR::clWindowText)
        return QGuiApplication::palette().color(QPalette::Text);
    if (color == QR::clBtnFace)
        return QGuiApplication::palette().color(QPalette::Button);
    if (color < 0)
        return QGuiApplication::palette().color(QPalette::Window);
    // The low byte is red, the next is green and the third is blue, so 0x0000FF gives pure red and
    // 0xFF0000 gives pure blue.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
