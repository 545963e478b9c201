# The source folders of src/ in layers, the bottom first. A file may include the files of its own
# folder and of the folders listed before its own; an include of a folder listed after it, or of a
# folder not listed, fails the check `layers.folders` (cmake/JixCheckLayers.cmake). So no two folders
# include each other, and a view never reaches the session it is given parts of. ARCHITECTURE.md
# says what each layer holds; a new folder is added where its includes allow.
set(JIX_LAYERS
  # The platform: files, JSON, clocks, schedulers, text, the web engine's interface.
  "platform"
  "platform/web"
  # GTK plumbing (the engine port on WebKitGTK, layout helpers), then the widget kit every page uses.
  "gtk"
  "kit"
  # The subsystems' models and stores: no widget, no session.
  "baccarat/model"
  "baccarat/store"
  "slots/store"
  "radar/store"
  "strategy/store"
  "symbols/store"
  "automation"
  "browser"
  # The subsystems' pages, over their stores and the kit.
  "baccarat/pages"
  "radar/pages"
  "symbols/pages"
  "strategy/pages"
  # The slot companion's pages, which put the slot ledgers beside the cloud rooms and the plans.
  "companion"
  # The session: the web views, the reader intake and every store of one window.
  "app"
  # The shell: the window, the root view, the dock and the workbenches over the whole session.
  "workspace"
  # The web process's extension speaks only the bridge protocol; main.cpp starts the window.
  "web_extension"
  ".")
