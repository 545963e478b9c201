// The public-asset reader. In the main frame of an RSG game page ("/Web/SlotGame<n>") it lists the
// public scripts and style sheets the page loaded and posts the list on "jix:public-assets" when
// it changes and every few seconds (the session reads it only once the game's public script has
// been verified, so the first lists may go unread). Only each file's origin and path are sent;
// files on another port or whose path hints at a credential are left out.
{
  // ---- Reading adapter: where the page's loaded files are found ----------------------------------
  const PUBLIC_ASSET_ADAPTER = {
    // The browser's list of the resources the page fetched, with the element kind that asked.
    entryType: 'resource',
    scriptInitiators: ['script'],
    styleInitiators: ['link', 'css'],
    // The elements of the document that name scripts and style sheets, for files fetched before
    // the list was kept.
    scripts: 'script[src]',
    styles: 'link[rel~="stylesheet"][href]',
  };

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:public-assets';
  const PROTOCOL_VERSION = 1;
  const MAX_ASSETS = jixMaxPublicAssets;          // the store refuses more
  const MAX_BODY_BYTES = jixPublicAssetsBudget;   // under the store's cap on a body
  const MAX_ORIGIN = jixMaxAssetOriginChars;      // the longest origin the store takes
  const TICK_MS = 1000;           // files are loaded while the game starts, rarely later
  const KEEPALIVE_MS = 5000;
  const PAGE_NAME = '__jixPublicAssetsV1';
  const {randomID, bodyBytes, poster} = jixReaderKit;
  const PATH_PATTERN = new RegExp(`^/[A-Za-z0-9_./-]{1,${jixMaxAssetPathChars}}$`);
  const LABEL_PATTERN = new RegExp(`^[A-Za-z][A-Za-z0-9_]{0,${jixMaxGameLabelChars - 1}}$`);
  const UNSAFE_WORDS = /token|cookie|pass|auth|secret|session|credential/i;

  // The asset {kind, origin, path} at `address`, or null when it is no public file of that kind.
  const assetOf = (kind, address) => {
    try {
      const url = new URL(`${address}`, location.href);
      // Only the file's origin and path are reported; a query or fragment it was asked for with
      // stays behind.
      if (url.protocol !== 'https:' || url.username || url.password || url.port) return null;
      const path = url.pathname;
      if (url.origin.length > MAX_ORIGIN || !PATH_PATTERN.test(path) || path.includes('..') ||
          UNSAFE_WORDS.test(path)) {
        return null;
      }
      const lower = path.toLowerCase();
      const fits = kind === 'script' ? lower.endsWith('.js') || lower === '/signalr/hubs' : lower.endsWith('.css');
      return fits ? {kind, origin: `${url.origin}`, path: `${path}`} : null;
    } catch (error) {
      return null;
    }
  };

  // Every distinct public script and style sheet, in the order first found, at most MAX_ASSETS.
  const inventory = () => {
    const found = new Map();
    const add = (kind, address) => {
      const asset = assetOf(kind, address);
      if (asset && found.size < MAX_ASSETS) found.set(`${asset.kind} ${asset.origin}${asset.path}`, asset);
    };
    for (const entry of performance.getEntriesByType(PUBLIC_ASSET_ADAPTER.entryType)) {
      if (PUBLIC_ASSET_ADAPTER.scriptInitiators.includes(entry.initiatorType)) add('script', entry.name);
      else if (PUBLIC_ASSET_ADAPTER.styleInitiators.includes(entry.initiatorType)) add('style', entry.name);
    }
    for (const element of document.querySelectorAll(PUBLIC_ASSET_ADAPTER.scripts)) add('script', element.src);
    for (const element of document.querySelectorAll(PUBLIC_ASSET_ADAPTER.styles)) add('style', element.href);
    return [...found.values()];
  };

  // The label the page was opened with: the first "dir" item, when it is a plain name.
  const gameLabel = () => {
    const first = new URL(location.href).searchParams.get('dir');
    return first !== null && LABEL_PATTERN.test(first) ? `${first}` : null;
  };

  // The body under the cap: the files found last go first when the list is too long.
  const fit = (packet) => {
    let body = packet;
    while (bodyBytes(body) > MAX_BODY_BYTES && body.assets.length > 0) {
      body = {...body, assets: body.assets.slice(0, -1)};
    }
    return body;
  };

  const install = (reading) => {
    const frameID = `assets${randomID(12)}`;
    const post = poster(KEEPALIVE_MS, fit);
    jixReaderKit.startReader(PAGE_NAME, {reading, tickMs: TICK_MS, tick: () => {
      const label = gameLabel();
      const head = {channel: CHANNEL, protocolVersion: PROTOCOL_VERSION, nonce: jixNonce, frameID,
        pagePath: `${location.pathname}`};
      post({...(label ? {...head, gameLabel: label} : head), assets: inventory()}, Date.now());
    }});
  };

  try {
    install(window.top === window && /^\/Web\/SlotGame[0-9]{1,2}$/.test(location.pathname));
  } catch (error) {
    // Never into the page.
  }
}
