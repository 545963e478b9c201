// The slot companion reader. In an ATG slot game frame ("/egames/…?gn=<game>") it reads the game
// client's own state and posts, on "jix:mobile-readonly", what the machine shows, the spin in
// progress and each settled spin as a record, whenever that changes and at least every few seconds
// while the client is there. It posts nothing until it finds the client. Its page object lets the
// session's scripts ask whether the game is idle before they replace it; it answers to the ATG
// read-only reader's page name as well.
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

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:mobile-readonly';
  const TICK_MS = 250;             // a spin lasts seconds; this sees its start and its end
  const KEEPALIVE_MS = 2000;       // the ledger lets another frame take over after 4 s of silence
  const PAGE_NAME = '__jixMobileSlotReaderV1';
  const {read, randomID} = jixReaderKit;
  const {amount, units, count, roomText, settle, fitPacket} = jixSlotLedger;

  // The game of this frame and its catalogue entry, as the slot profiles know it.
  const gameOfPage = () => {
    const profile = jixSlotProfiles.fromUrl(location.href);
    return profile && profile.provider === 'ATG' ? {game: profile.id, version: profile.version} : null;
  };

  // What the machine shows now, or nothing when the client cannot be read.
  const snapshot = (client, game) => {
    const spin = read(client, ATG_SLOT_ADAPTER.spin);
    const free = read(client, ATG_SLOT_ADAPTER.free);
    const balance = amount(read(client, ATG_SLOT_ADAPTER.balance));
    const stake = amount(read(client, ATG_SLOT_ADAPTER.stake));
    const room = roomText(read(client, ATG_SLOT_ADAPTER.room));
    const status = read(spin, ATG_SLOT_ADAPTER.spinStatus);
    if (balance === null || stake === null || stake <= 0 || room === null) return null;
    if (status !== ATG_SLOT_ADAPTER.idle && status !== ATG_SLOT_ADAPTER.spinning) return null;
    const multiplier = amount(read(client, ATG_SLOT_ADAPTER.multiplier));
    return {balance, stake, room, spinning: status === ATG_SLOT_ADAPTER.spinning,
      spinId: jixSlotLedger.spinText(game, read(spin, ATG_SLOT_ADAPTER.spinId)),
      win: amount(read(spin, ATG_SLOT_ADAPTER.spinWin)) ?? 0,
      freeAwarded: count(read(spin, ATG_SLOT_ADAPTER.spinFreeAwarded)),
      freeActive: read(free, ATG_SLOT_ADAPTER.freeActive) === true,
      freeRemaining: count(read(free, ATG_SLOT_ADAPTER.freeRemaining)), multiplier,
      auto: read(client, ATG_SLOT_ADAPTER.auto) === true};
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
      const client = read(window, ATG_SLOT_ADAPTER.client);
      if (!client || typeof client !== 'object') return;
      found = true;
      const checkedAt = Date.now();
      const version = read(client, ATG_SLOT_ADAPTER.version);
      const now = version === profile.version ? snapshot(client, profile.game) : null;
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
        const now = snapshot(read(window, ATG_SLOT_ADAPTER.client), profile.game);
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
    if (!profile.reading) return;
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
    install(profile ? {...profile, reading: true} : {game: '', version: '', reading: false});
  } catch (error) {
    // Never into the page.
  }
}
