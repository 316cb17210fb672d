// The print preview, built as a module that the window loads on the first print
// (PrintModule.h says why).
#include "PrintModule.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <type_traits>

extern "C" Q_DECL_EXPORT bool orvantaPrintPreview1(QWidget* parent, const QPageLayout& layout,
    const QString& docName, const QString& title,
    const std::function<void(QPagedPaintDevice&)>& paint)
{
    static_assert(std::is_same_v<decltype(&orvantaPrintPreview1), PrintPreviewEntry>);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(layout);
    printer.setDocName(docName);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
        [&paint](QPrinter* device) { paint(*device); });
    return preview.exec() == QDialog::Accepted;
}
