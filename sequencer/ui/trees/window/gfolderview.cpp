#include "sequencer/ui/trees/window/gfolderview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/window/gfolderviewer.h"

CMOBJECT_REGISTER(GFolderView, GTreeViewBase, 0)
CMOBJECT_REGISTER(GFolderTitleView, UView, 0)

namespace {
TRANSLATED(kFolderViewingText, "Viewing: ");
// The caption's font, text colour (standard palette), the scheme's metric its text is moved right
// by, and its frame (an etched frame).
constexpr int32 kFolderTitleFont = 1;
constexpr int32 kFolderTitleTextStandard = 0;
constexpr int32 kFolderTitleIndentMetric = 0;
constexpr int32 kFolderTitleFrameElement = UScheme::kGroupFrame;
} // namespace

// --- GFolderView ------------------------------------------------------------------------------

GFolderView::GFolderView(const URect& size, GTreeView* treeView, StyleBits style, int32 barWidth)
    : GTreeViewBase(size, style, barWidth) {
    const FRect& frame = size.rect;
    build(size,
          new GFolderViewer(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())),
                            treeView ? treeView->getTreeViewer() : nullptr),
          style);
}

GFolderView::GFolderView(const URect& size, GTreeViewer* treeViewer, StyleBits style, int32 barWidth)
    : GTreeViewBase(size, style, barWidth) {
    const FRect& frame = size.rect;
    build(size, new GFolderViewer(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())), treeViewer),
          style);
}

GFolderView::GFolderView(const URect& size, GTreeInformer* informer, StyleBits style, int32 barWidth)
    : GTreeViewBase(size, style, barWidth) {
    const FRect& frame = size.rect;
    build(size, new GFolderViewer(URect(FRect(0, 0, frame.getWidth(), frame.getHeight())), informer), style);
}

void GFolderView::build(const URect&, GFolderViewer* viewer, StyleBits style) {
    setClientView(viewer);
    showHeader((style & kHeader) != 0);
}

GFolderViewer* GFolderView::getFolderViewer() const {
    GTreeViewerBase* viewer = getViewer();
    return viewer && viewer->isTypeOf("GFolderViewer") ? static_cast<GFolderViewer*>(viewer) : nullptr;
}

// --- GFolderTitleView -------------------------------------------------------------------------

GFolderTitleView::GFolderTitleView(const URect& size, GFolderViewer* folderViewer)
    : UView(size, nullptr), viewer(folderViewer) {
    updateClientRect();
    if (viewer) {
        viewer->addRef();
        viewer->addDependent(this);
    }
    updateTitle();
}

GFolderTitleView::GFolderTitleView(const GFolderTitleView& other) : UView(other), viewer(other.viewer) {
    if (viewer) {
        viewer->addRef();
        viewer->addDependent(this);
    }
}

GFolderTitleView::~GFolderTitleView() {
    if (viewer) {
        viewer->removeDependent(this);
        viewer->release();
    }
    viewer = nullptr;
}

void GFolderTitleView::updateClientRect() {
    const FRect& frame = frameRect.rect;
    clientRect.rect = FRect(2, 2, frame.getWidth() - 1, frame.getHeight() - 2);
}

void GFolderTitleView::updateTitle() {
    GTreeEntry* folder = viewer ? viewer->getShownFolder() : nullptr;
    GTree* tree = viewer ? viewer->getTree() : nullptr;
    String path;
    // Without a folder the caption shows no stale path.
    if (folder && tree) tree->getPath(folder, path, kPathSeparator);
    if (path == name) return;
    setName(path.text16());
    invalidateRect(URect(FRect(kPathLeft, 0, getClientWidth(), getClientHeight())));
}

void GFolderTitleView::notify(CmObject* sender, int32 message) {
    if (sender && sender == viewer && message != UpdateHandler::kDestroyed) updateTitle();
}

bool GFolderTitleView::draw(const URect& update) {
    drawFrame(update);
    const FRect& client = clientRect.rect;
    FRect inClient;
    if (!update.rect.intersection(client, inClient)) return true;
    inClient = FRect(inClient.left - client.left, inClient.top - client.top, inClient.right - client.left,
                     inClient.bottom - client.top);
    {
        UDrawPort port(this);
        if (const UBrush* brush = getBackgroundBrush(this)) {
            port.setBrush(*brush);
            port.fillRect(URect(inClient));
        }
        UScheme* scheme = getScheme();
        String text(FTranslatedString::get(kFolderViewingText));
        text.append(name.text16());
        UFont font = scheme ? scheme->getFont(kFolderTitleFont) : UFont();
        font.setColor(UColor(UColor::getStandardColor(kFolderTitleTextStandard)));
        port.setFont(font);
        const int32 indent = scheme ? scheme->getMetric(kFolderTitleIndentMetric) : 0;
        port.drawString(text.text16(), URect(FRect(indent, 0, getClientWidth() + indent, getClientHeight())),
                        UDrawDevice::kLeft, 0);
    }
    drawSubViews(URect(inClient));
    return true;
}

bool GFolderTitleView::drawFrame(const URect&) {
    UScheme* scheme = getScheme();
    if (!scheme) return true;
    UDrawPort port(this);
    port.setFrameOrigin();
    const FRect& frame = frameRect.rect;
    scheme->drawElement(port, URect(FRect(1, 1, frame.getWidth(), frame.getHeight() - 1)),
                        kFolderTitleFrameElement, nullptr);
    return true;
}
