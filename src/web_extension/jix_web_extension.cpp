// The web-process extension: loaded by WebKit into every web process of the application.
#include <webkit/webkit-web-process-extension.h>

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize(WebKitWebProcessExtension* extension) {
  (void)extension;
}
