// The slot companion reader. In an ATG slot game frame ("/egames/…?gn=<game>") and in a frame of
// the companion's third slot game ("/h5/…?gameCode=sl2602") it reads the game client's own state
// and posts, on "jix:mobile-readonly", what the machine shows, the spin in progress and each
// settled spin as a record, whenever that changes and at least every few seconds while the client
// is there. It posts nothing until it finds the client. Its page object lets the session's scripts
// ask whether the game is idle before they replace it; it answers to the ATG read-only reader's
// page name as well.
{
  // ---- Reading adapter: everything this reader knows about the ATG game client -------------------
  // Correct these entries, and nothing below them, when the client changes its names.
  const ATG_SLOT_ADAPTER = {
    // The global name under which the game client keeps its state.
    client: 'atgClient',
    // The client's version text, compared with the catalogue's version of the game.
    version: 'version',
    // The machine (room) number, the balance and the stake per spin, in currency units.
    room: 'room',
    balance: 'balance',
    stake: 'stake',
    // The current spin: its identifier (24 hexadecimal digits once the server dealt it), its state
    // ("idle" or "spining", the client's spelling), the win it shows and the free games it awarded.
    spin: 'spin',
    spinId: 'id',
    spinStatus: 'status',
    spinWin: 'win',
    spinFreeAwarded: 'freeAwarded',
    // The running free games: whether they run and how many remain.
    free: 'free',
    freeActive: 'active',
    freeRemaining: 'remaining',
    // The win multiplier shown, and whether auto-spin runs.
    multiplier: 'multiplier',
    auto: 'auto',
    // The status values of a spin.
    idle: 'idle',
    spinning: 'spining',
  };

  // ---- Reading adapter: everything this reader knows about the third slot game's client ---------
  // The same readings under this client's names; correct them here when the client changes.
  const THIRD_SLOT_ADAPTER = {
    // Its game page: served under "/h5/…", the game id in the one "gameCode" query item. The
    // page's host is never named: the wrapper runs this reader only on the configured origins,
    // and the ledger takes this game's packets only from the third game's own origin.
    page: (path) => path.startsWith('/h5/'),
    query: 'gameCode',
    // The global name under which the client keeps its state, and its version text.
    client: 'slotApp',
    version: 'clientVersion',
    // The machine number, the credit and the bet per spin, in currency units.
    room: 'machineNo',
    balance: 'credit',
    stake: 'betAmount',
    // The current round: its number (decimal digits, up to 80, as text or as a plain number), its
    // state, the win it shows and the free games it awarded.
    spin: 'round',
    spinId: 'roundNo',
    spinStatus: 'state',
    spinWin: 'winAmount',
    spinFreeAwarded: 'freeSpinsWon',
    // The running free games: whether they run and how many remain.
    free: 'freeSpins',
    freeActive: 'playing',
    freeRemaining: 'left',
    // The win multiplier shown, and whether auto-spin runs.
    multiplier: 'multiplier',
    auto: 'autoSpin',
    // The state values of a round.
    idle: 'idle',
    spinning: 'spinning',
  };
  // The companion ledger's profile of the third game: its id and the one client version it takes.
  const THIRD_SLOT_GAME = {game: 'sl2602', version: 'v0.0.63'};

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:mobile-readonly';
  const TICK_MS = 250;             // a spin lasts seconds; this sees its start and its end
  const KEEPALIVE_MS = 2000;       // the ledger lets another frame take over after 4 s of silence
  const PAGE_NAME = '__jixMobileSlotReaderV1';
  const {read, randomID} = jixReaderKit;
  const {amount, units, count, roomText, settle, fitPacket} = jixSlotLedger;

  // The game of this frame with its version and the adapter of its client: an ATG game as the
  // slot profiles know it from the catalogue, or the third game when the page is its game page
  // (plain https, neither user, password nor explicit port, exactly one game item naming it).
  const gameOfPage = () => {
    const profile = jixSlotProfiles.fromUrl(location.href);
    if (profile && profile.provider === 'ATG') {
      return {game: profile.id, version: profile.version, adapter: ATG_SLOT_ADAPTER};
    }
    const page = new URL(location.href);
    if (page.protocol !== 'https:' || page.username || page.password || page.port) return null;
    if (!THIRD_SLOT_ADAPTER.page(page.pathname)) return null;
    const games = page.searchParams.getAll(THIRD_SLOT_ADAPTER.query);
    return games.length === 1 && games[0] === THIRD_SLOT_GAME.game ? {...THIRD_SLOT_GAME, adapter: THIRD_SLOT_ADAPTER} :
      null;
  };

  // A spin id as text: a client may hold a digit id as a plain number.
  const idText = (value) => (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? `${value}` :
    value);

  // What the machine shows now, or nothing when the client cannot be read.
  const snapshot = (adapter, client, game) => {
    const spin = read(client, adapter.spin);
    const free = read(client, adapter.free);
    const balance = amount(read(client, adapter.balance));
    const stake = amount(read(client, adapter.stake));
    const room = roomText(read(client, adapter.room));
    const status = read(spin, adapter.spinStatus);
    if (balance === null || stake === null || stake <= 0 || room === null) return null;
    if (status !== adapter.idle && status !== adapter.spinning) return null;
    const multiplier = amount(read(client, adapter.multiplier));
    return {balance, stake, room, spinning: status === adapter.spinning,
      spinId: jixSlotLedger.spinText(game, idText(read(spin, adapter.spinId))),
      win: amount(read(spin, adapter.spinWin)) ?? 0,
      freeAwarded: count(read(spin, adapter.spinFreeAwarded)),
      freeActive: read(free, adapter.freeActive) === true,
      freeRemaining: count(read(free, adapter.freeRemaining)), multiplier,
      auto: read(client, adapter.auto) === true};
  };

  const install = (profile) => {
    const frameID = randomID(12);
    const post = jixReaderKit.poster(KEEPALIVE_MS, fitPacket);
    let found = false;
    let lastIdle = null;   // the machine at the last idle reading
    let open = null;       // the spin in progress: its start, the balance before it, stake, room
    let doubt = false;     // a spin did not add up: the next packet says so
    let records = [];      // the newest settled spins, oldest first
    let totals = {count: 0, cost: 0, payout: 0, net: 0};

    const current = (now) => {
      const base = {balance: units(now.balance), stake: units(now.stake), displayWin: units(now.win), room: now.room,
        spinId: now.spinId, freeActive: now.freeActive, spinStatus: now.spinning ? 'spining' : 'idle',
        autoActive: now.auto};
      const withFree = now.freeActive ? {...base, freeRemaining: now.freeRemaining} : base;
      return now.multiplier === null ? withFree : {...withFree, multiplier: now.multiplier};
    };
    const pending = (now) => {
      const base = {cost: units(open.stake), freeAwarded: now.freeAwarded, displayWin: units(now.win),
        needsReview: open.joined, room: open.room, freeGame: false, startedAt: open.startedAt};
      return open.spinId ? {...base, spinId: open.spinId} : base;
    };

    const tick = () => {
      const client = read(window, profile.adapter.client);
      if (!client || typeof client !== 'object') return;
      found = true;
      const checkedAt = Date.now();
      const version = read(client, profile.adapter.version);
      const now = version === profile.version ? snapshot(profile.adapter, client, profile.game) : null;
      let state = version === profile.version ? 'waiting' : 'unsupported';
      if (now) {
        if (now.spinning && !open) {
          // A spin seen only once it runs, without an idle reading first, has no known balance
          // before it: it is reported for review.
          open = {startedAt: checkedAt, before: lastIdle ? lastIdle.balance : now.balance, stake: now.stake,
            room: now.room, spinId: now.spinId, joined: lastIdle === null};
        } else if (!now.spinning && open) {
          const record = open.joined ? null : settle(profile, open, now, checkedAt);
          if (record) {
            ({records, totals} = jixSlotLedger.append(records, totals, record));
          } else {
            doubt = true;
          }
          open = null;
        }
        if (!now.spinning) lastIdle = now;
        state = doubt ? 'review' : open ? 'running' : 'ready';
      }
      const head = {channel: CHANNEL, nonce: jixNonce, frameID, game: profile.game, version: profile.version, state};
      const withCurrent = now ? {...head, current: current(now)} : head;
      const withPending = now && open ? {...withCurrent, pending: pending(now)} : withCurrent;
      if (post({...withPending, totals, records}, checkedAt)) doubt = false;
    };

    let running = () => false;
    running = jixReaderKit.startReader(PAGE_NAME, {reading: profile.reading, tickMs: TICK_MS, tick, methods: {
      jixOwns(candidateNonce, candidateOwner) { return candidateNonce === jixNonce && candidateOwner === frameID; },
      // Idle: no spin runs or is being settled, and no free games are left.
      readyForRestart() {
        if (!running() || !found) return true;
        const now = snapshot(profile.adapter, read(window, profile.adapter.client), profile.game);
        return open === null && now !== null && !now.spinning && !now.freeActive;
      },
    }});
    // The session's scripts also stop the ATG read-only reader by its older page name: it is this
    // reader, and stopping it by either name stops it.
    const reader = window[PAGE_NAME];
    const alias = {
      stop() {
        reader.stop();
        if (window.__jixAtgReadonly === alias) delete window.__jixAtgReadonly;
      },
    };
    try { window.__jixAtgReadonly?.stop?.(); } catch (error) { /* the old reader goes anyway */ }
    window.__jixAtgReadonly = alias;
    // The symbol catalogue describes the ATG games only, so only their frames get a symbol reader.
    if (!profile.reading || profile.adapter !== ATG_SLOT_ADAPTER) return;
    // The symbol reader of this game frame answers to this reader: the session takes its boards
    // only while they name the frame the companion ledger follows.
    try {
      installJixSlotSymbols(jixNonce, jixSymbolProfiles, frameID);
    } catch (error) {
      // The ledger reads on without the symbol watcher.
    }
  };

  try {
    const profile = gameOfPage();
    install(profile ? {...profile, reading: true} : {game: '', version: '', adapter: null, reading: false});
  } catch (error) {
    // Never into the page.
  }
}
