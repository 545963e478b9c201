// The slot-symbol reader. In a supported slot game's frame it reports, on "jix:slot-symbols", the
// reader's state and, once the reels have stopped, the settled board: the symbol id of every cell
// as the game client holds it. Between spins it also sends, once each, the picture the game draws
// for every catalogue symbol (the symbol watcher keeps them as the symbols' icons). It is
// installed by `installJixSlotSymbols`, in an ATG game frame by the slot companion reader (whose
// frame id becomes its owner) and in an RSG game page by the main script itself; the session's
// reinstall script runs this text alone, so it uses none of the other modules' helpers.
function installJixSlotSymbols(nonce, profiles, owner) {
  // ---- Reading adapter: everything this reader knows about each provider's game client ---------
  // Correct these entries, and nothing below them, when a client changes its names.
  const SLOT_SYMBOL_ADAPTERS = {
    ATG: {
      // The game page: "/egames/…" with the game id in the one "gn" query item.
      page: (url) => url.pathname.startsWith('/egames/'),
      query: 'gn',
      // The global name of the client, its version text and machine number.
      client: 'atgClient',
      version: 'version',
      room: 'room',
      // The current spin: its id (24 lowercase hexadecimal digits once dealt) and state.
      spin: 'spin',
      spinId: 'id',
      spinState: 'status',
      spinning: 'spining',
      idle: 'idle',
      // The cells of the board on screen, column by column, as the catalogue's numeric symbol ids.
      reels: 'reels',
      // Whether the running spin is a free game.
      free: 'free',
      freeActive: 'active',
      // The client's loaded symbol pictures, keyed by the catalogue symbol's `frame` text; each an
      // image, canvas or bitmap of the game's own origin.
      art: 'symbolArt',
    },
    RSG: {
      // The game page: "/Web/SlotGame5" with the game id in the one "dir" query item.
      page: (url) => url.pathname === '/Web/SlotGame5',
      query: 'dir',
      client: 'rsgSlotClient',
      version: 'version',
      // The current round: its serial and state; its free-game flag.
      spin: 'round',
      spinId: 'serial',
      spinState: 'state',
      spinning: 'spinning',
      idle: 'idle',
      reels: 'reels',
      roundFree: 'isFreeGame',
      // The play mode of the two-mode game.
      mode: 'playMode',
      // The symbol pictures as for ATG; for the two-mode game one such table per play mode
      // ("thor", "seth"), whose pictures differ.
      art: 'symbolArt',
    },
  };

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:slot-symbols';
  const PROTOCOL_VERSION = 1;
  const MAX_BODY_BYTES = jixSymbolPacketBudget;  // under the store's cap on a packet
  const TICK_MS = 250;            // a settled board is reported within a quarter of a second
  const KEEPALIVE_MS = 2000;
  const MAX_BOARDS = 64;          // boards remembered, so one id is always reported the same way
  const MAX_BOARD_ID = jixMaxSymbolBoardIdChars;  // the longest board id the store takes
  const TWO_MODE_GAME = 'GodsofWarThorVSSeth';
  const PAGE_NAME = '__jixSlotSymbolsV1';
  const ART_EVERY_MS = 1000;      // at most one picture a second, and none while the reels spin
  const ART_MAX_SIDE = jixMaxSymbolArtSide;   // the watcher takes pictures of this many pixels a side at most
  const ART_MIN_SIDE = jixMinSymbolArtSide;   // and at least
  const ART_MAX_TEXT = jixMaxSymbolArtText;   // Base64 characters, decoding to at most ART_MAX_BYTES
  const ART_MAX_BYTES = jixMaxSymbolArtBytes;
  const ART_TRIES = 3;            // a picture that cannot be drawn is given up after this many
  const PNG_PREFIX = 'data:image/png;base64,';
  const BOARD_ID_PATTERN = new RegExp(`^[a-z0-9-]{1,${MAX_BOARD_ID}}$`);
  const ROOM_PATTERN = new RegExp(`^[0-9]{1,${jixRoomNumberDigits}}$`);

  const read = (object, key) => {
    try {
      return object !== null && (typeof object === 'object' || typeof object === 'function') ? object[key] : undefined;
    } catch (error) {
      return undefined;
    }
  };
  const bytes = (body) => new TextEncoder().encode(JSON.stringify(body)).length;
  const randomID = () => Array.from(crypto.getRandomValues(new Uint8Array(12)),
    (byte) => byte.toString(16).padStart(2, '0')).join('');

  // The catalogue profile of this page, with its provider's adapter and the set of symbol ids.
  const pageProfile = () => {
    const url = new URL(location.href);
    if (url.protocol !== 'https:' || url.username || url.password || url.port) return null;
    for (const entry of Array.isArray(profiles) ? profiles : []) {
      const adapter = entry && SLOT_SYMBOL_ADAPTERS[entry.provider];
      if (!adapter || !adapter.page(url)) continue;
      const games = url.searchParams.getAll(adapter.query);
      if (games.length !== 1 || games[0] !== entry.game || typeof entry.version !== 'string') continue;
      const cells = Number(entry.columns) * Number(entry.rows);
      if (!Number.isSafeInteger(cells) || cells <= 0 || !Array.isArray(entry.symbols)) return null;
      const ids = new Set(entry.symbols.flatMap((symbol) => (Array.isArray(symbol && symbol.ids) ? symbol.ids : [])));
      const art = entry.symbols
        .filter((symbol) => symbol && typeof symbol.id === 'string' && typeof symbol.frame === 'string')
        .map((symbol) => ({symbol: `${symbol.id}`, frame: `${symbol.frame}`}));
      return {game: `${entry.game}`, version: `${entry.version}`, provider: `${entry.provider}`, cells, ids, adapter,
        art};
    }
    return null;
  };

  // A board id the store takes: lowercase letters, digits and hyphens.
  const boardID = (value) => {
    const text = typeof value === 'number' && Number.isSafeInteger(value) ? `${value}` : value;
    if (typeof text !== 'string' || text.length === 0) return null;
    const id = text.toLowerCase().replace(/[^a-z0-9-]/g, '-').slice(0, MAX_BOARD_ID);
    return BOARD_ID_PATTERN.test(id) ? id : null;
  };

  // The cells on screen, or null when they are not exactly a board of the profile's symbols.
  const cellsOf = (profile, reels) => {
    if (!Array.isArray(reels)) return null;
    const cells = reels.flat();
    if (cells.length !== profile.cells) return null;
    return cells.every((cell) => Number.isSafeInteger(cell) && profile.ids.has(cell)) ? cells.map((cell) => cell + 0) :
      null;
  };

  // The pixel size of a picture, or null while it is not loaded.
  const sizeOf = (image) => {
    const width = Number(read(image, 'naturalWidth') || read(image, 'width'));
    const height = Number(read(image, 'naturalHeight') || read(image, 'height'));
    return width > 0 && height > 0 && Number.isFinite(width) && Number.isFinite(height) ? {width, height} : null;
  };

  // The loaded picture `image` as standard Base64 of a PNG file no larger than the watcher takes,
  // scaled down to at most ART_MAX_SIDE pixels a side; null when it cannot be drawn so (too small, or of
  // another origin, which cannot be read back).
  const pngOf = (image, {width, height}) => {
    const scale = Math.min(1, ART_MAX_SIDE / Math.max(width, height));
    const sideW = Math.round(width * scale);
    const sideH = Math.round(height * scale);
    if (sideW < ART_MIN_SIDE || sideH < ART_MIN_SIDE) return null;
    const canvas = document.createElement('canvas');
    canvas.width = sideW;
    canvas.height = sideH;
    canvas.getContext('2d').drawImage(image, 0, 0, sideW, sideH);
    const url = `${canvas.toDataURL('image/png')}`;
    if (!url.startsWith(PNG_PREFIX)) return null;
    const png = url.slice(PNG_PREFIX.length);
    const padding = png.endsWith('==') ? 2 : png.endsWith('=') ? 1 : 0;
    if (png.length > ART_MAX_TEXT || png.length % 4 !== 0 || !/^[A-Za-z0-9+/]+={0,2}$/.test(png)) return null;
    return (png.length / 4) * 3 - padding <= ART_MAX_BYTES ? png : null;
  };

  const profile = window.top === window || owner ? pageProfile() : null;
  try { window[PAGE_NAME]?.stop?.(); } catch (error) { /* the old reader goes anyway */ }
  const frameID = `symbols${randomID()}`;
  let timer = null;
  let sawSpin = false;     // a spin ran while this reader watched: the next board is new
  const boards = new Map();  // board id -> the board as first reported
  let lastSignature = '';
  let lastPostAt = 0;
  const artDone = new Set();    // "variant/symbol" of the pictures sent or given up
  const artTries = new Map();   // failed drawings per picture
  let lastArtAt = 0;
  let lastSeenState = 'waiting';  // the board state of the last reading

  // The reader's state with the settled board: {state, stage, board}. A board settles at the
  // reading that first sees it, so its time is never later than the packet's.
  const look = (checkedAt) => {
    const adapter = profile.adapter;
    const client = read(window, adapter.client);
    if (!client || typeof client !== 'object') return {state: 'waiting', stage: 'waiting-client'};
    if (read(client, adapter.version) !== profile.version) return {state: 'unsupported', stage: 'version'};
    const spin = read(client, adapter.spin);
    const spinState = read(spin, adapter.spinState);
    if (spinState === adapter.spinning) {
      sawSpin = true;
      return {state: 'spinning', stage: 'spinning'};
    }
    const id = spinState === adapter.idle ? boardID(read(spin, adapter.spinId)) : null;
    const cells = id ? cellsOf(profile, read(client, adapter.reels)) : null;
    if (!cells) return {state: 'waiting', stage: 'waiting-board'};
    if (!boards.has(id)) {
      let board = {id, at: checkedAt, cells, isNew: sawSpin};
      const free = profile.provider === 'ATG' ? read(read(client, adapter.free), adapter.freeActive) :
        read(spin, adapter.roundFree);
      if (typeof free === 'boolean') board = {...board, freeGame: free};
      if (profile.game === TWO_MODE_GAME) {
        const mode = read(client, adapter.mode);
        if (mode !== 'thor' && mode !== 'seth') return {state: 'waiting', stage: 'waiting-mode'};
        board = {...board, mode: `${mode}`};
      }
      if (adapter.room) {
        const room = read(client, adapter.room);
        const roomText = typeof room === 'number' ? `${room}` : room;
        if (typeof roomText === 'string' && ROOM_PATTERN.test(roomText)) board = {...board, room: `${roomText}`};
      }
      boards.set(id, board);
      if (boards.size > MAX_BOARDS) boards.delete(boards.keys().next().value);
      sawSpin = false;
    }
    return {state: 'ready', stage: 'ready', board: boards.get(id)};
  };

  // The art packet of the next picture not yet sent, or null: between spins only, one picture at a
  // time, the variant the game draws now ("main", or the play mode of the two-mode game).
  const nextArt = (checkedAt, state) => {
    if (state !== 'ready' || checkedAt - lastArtAt < ART_EVERY_MS) return null;
    const adapter = profile.adapter;
    const client = read(window, adapter.client);
    let table = read(client, adapter.art);
    let variant = 'main';
    if (profile.game === TWO_MODE_GAME) {
      variant = read(client, adapter.mode);
      if (variant !== 'thor' && variant !== 'seth') return null;
      table = read(table, variant);
    }
    if (!table || typeof table !== 'object') return null;
    for (const {symbol, frame} of profile.art) {
      const key = `${variant}/${symbol}`;
      if (artDone.has(key)) continue;
      const image = read(table, frame);
      const size = image && typeof image === 'object' ? sizeOf(image) : null;
      if (!size) continue;
      lastArtAt = checkedAt;
      let png = null;
      try {
        png = pngOf(image, size);
      } catch (error) {
        png = null;
      }
      if (png === null) {
        const tries = (artTries.get(key) || 0) + 1;
        artTries.set(key, tries);
        if (tries >= ART_TRIES) artDone.add(key);
        return null;
      }
      artDone.add(key);
      return {symbol, variant: `${variant}`, png};
    }
    return null;
  };

  const tick = () => {
    if (timer === null) return;
    try {
      const checkedAt = Date.now();
      const seen = look(checkedAt);
      lastSeenState = seen.state;
      const head = {channel: CHANNEL, protocolVersion: PROTOCOL_VERSION, nonce, frameID, game: profile.game,
        version: profile.version, kind: 'board', state: seen.state, stage: seen.stage};
      const withOwner = owner ? {...head, ownerFrameID: `${owner}`} : head;
      const body = seen.board ? {...withOwner, board: seen.board} : withOwner;
      const signature = JSON.stringify(body);
      if (signature === lastSignature && checkedAt - lastPostAt < KEEPALIVE_MS) return;
      const packet = {...body, checkedAt};
      if (bytes(packet) > MAX_BODY_BYTES) return;
      lastSignature = signature;
      lastPostAt = checkedAt;
      window.webkit.messageHandlers.jixReader.postMessage(packet);
    } catch (error) {
      // A page that changed under the reader is read again at the next tick.
    }
  };

  // The board first, then at most one picture in the same tick.
  const tickWithArt = () => {
    tick();
    if (timer === null || profile.art.length === 0) return;
    try {
      const checkedAt = Date.now();
      const art = nextArt(checkedAt, lastSeenState);
      if (!art) return;
      const head = {channel: CHANNEL, protocolVersion: PROTOCOL_VERSION, nonce, frameID, game: profile.game,
        version: profile.version, kind: 'art', ...art, checkedAt};
      const packet = owner ? {...head, ownerFrameID: `${owner}`} : head;
      if (bytes(packet) > MAX_BODY_BYTES) return;
      window.webkit.messageHandlers.jixReader.postMessage(packet);
    } catch (error) {
      // A page that changed under the reader is read again at the next tick.
    }
  };

  const reader = {
    jixFrameID: frameID,
    jixOwns(candidateNonce, candidateOwner) { return candidateNonce === nonce && candidateOwner === owner; },
    // The browser may not have taken the pictures sent so far (a game source not yet verified, no
    // folder to keep them in): it asks for them again, and they go out as before, one a second.
    offerArtAgain() {
      artDone.clear();
      artTries.clear();
      lastArtAt = 0;
      return true;
    },
    stop() {
      try {
        if (timer !== null) clearInterval(timer);
      } catch (error) {
        // The cleared timer reference keeps a late tick from reading.
      }
      timer = null;
      if (window[PAGE_NAME] === reader) delete window[PAGE_NAME];
    },
  };
  window[PAGE_NAME] = reader;
  if (!profile) return true;
  timer = setInterval(tickWithArt, TICK_MS);
  tickWithArt();
  return true;
}
// In an RSG game page the main script installs the symbol reader itself; the page has no slot
// companion reader to own it.
try {
  if (typeof jixSlotProfiles !== 'undefined' && window.top === window) {
    const rsgPage = jixSlotProfiles.fromUrl(location.href);
    if (rsgPage && rsgPage.provider === 'RSG') installJixSlotSymbols(jixNonce, jixSymbolProfiles, null);
  }
} catch (error) {
  // Never into the page.
}
