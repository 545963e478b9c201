// The slot profiles: which supported slot game a page address shows, taken from the catalogue the
// wrapper passes (`jixSymbolProfiles`) and from the origin the wrapper admitted this frame on.
// No host is written here: the wrapper runs the modules only in frames of the configured origins
// (and of the RSG game-web family), so a page address is vouched for exactly when its origin is
// this frame's own. The session's scripts check the ATG origin themselves before they trust it.
const jixSlotProfiles = (() => {
  // ---- Reading adapter: how each provider's game page names its game ------------------------------
  const SLOT_PAGE_ADAPTER = {
    // ATG games are served under "/egames/…", the game id in the one "gn" query item.
    ATG: {test: (path) => path.startsWith('/egames/'), query: 'gn'},
    // RSG games are served at "/Web/SlotGame5", the game id in the one "dir" query item.
    RSG: {test: (path) => path === '/Web/SlotGame5', query: 'dir'},
  };

  // The catalogue as the wrapper passed it, copied once so that later changes to the page's
  // objects cannot change which games are known.
  const catalogue = (Array.isArray(jixSymbolProfiles) ? jixSymbolProfiles : [])
    .filter((entry) => entry && typeof entry.game === 'string' && typeof entry.version === 'string' &&
      typeof entry.provider === 'string' && Object.hasOwn(SLOT_PAGE_ADAPTER, entry.provider))
    .map((entry) => Object.freeze({game: `${entry.game}`, version: `${entry.version}`, provider: `${entry.provider}`,
      title: typeof entry.title === 'string' ? `${entry.title}` : ''}));

  // The profile of the page at `text`, or null: https on this frame's own origin with neither
  // user, password nor explicit port, the provider's game path, and exactly one game item naming a
  // catalogue entry of that provider.
  const fromUrl = (text) => {
    try {
      const page = new URL(`${text}`);
      if (page.protocol !== 'https:' || page.username || page.password || page.port) return null;
      if (page.origin !== location.origin) return null;
      for (const entry of catalogue) {
        const adapter = SLOT_PAGE_ADAPTER[entry.provider];
        if (!adapter.test(page.pathname)) continue;
        const games = page.searchParams.getAll(adapter.query);
        if (games.length !== 1 || games[0] !== entry.game) continue;
        return Object.freeze({id: entry.game, version: entry.version, provider: entry.provider, origin: page.origin,
          title: entry.title});
      }
      return null;
    } catch (error) {
      return null;
    }
  };
  return Object.freeze({fromUrl});
})();
try {
  window.JixSlotProfiles = jixSlotProfiles;
} catch (error) {
  // A page that froze its window keeps the modules working through the constant.
}
