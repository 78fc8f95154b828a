// The page's extension, loaded by WebKit into each of the helper's web processes: one link to the
// editor for each page, living as long as the page.
#include "PageLink.h"

namespace
{
void deleteLink (gpointer link, GObject*) { delete static_cast<PageLink*> (link); }

void pageCreated (WebKitWebExtension*, WebKitWebPage* page, gpointer)
{
    g_object_weak_ref (G_OBJECT (page), deleteLink, new PageLink (page));
}
} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize (WebKitWebExtension* extension)
{
    g_signal_connect (extension, "page-created", G_CALLBACK (pageCreated), nullptr);
}
