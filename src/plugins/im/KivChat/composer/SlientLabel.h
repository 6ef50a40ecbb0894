#pragma once

#include "kivchat_export.h"

#include <QLabel>

// The bar that covers the composer and says why the user cannot write.
class KIVCHAT_EXPORT SlientLabel : public QLabel
{
    Q_OBJECT
public:
    explicit SlientLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit SlientLabel(const QString &text, QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
};
