#pragma once

#include <functional>

class QPageLayout;
class QPagedPaintDevice;
class QString;
class QWidget;

// Qt's print preview, with the print support library it needs, is a module loaded on the
// first print (Modules.h): most starts print nothing.

// Shows the preview of the pages `paint` draws on a high-resolution printer set to `layout`
// and named `docName`, in a dialog titled `title`; answers whether the user printed them.
using PrintPreviewEntry = bool (*)(QWidget* parent, const QPageLayout& layout,
    const QString& docName, const QString& title,
    const std::function<void(QPagedPaintDevice&)>& paint);

// The entry's name: a new number whenever its arguments change.
#define ORVANTA_PRINT_ENTRY "orvantaPrintPreview1"
