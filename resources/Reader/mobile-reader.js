// The slot companion reader. In an ATG slot game frame ("/egames/…?gn=<game>") it reads the game
// client's own state and posts, on "jix:mobile-readonly", what the machine shows, the spin in
// progress and each settled spin as a record, whenever that changes and at least every few seconds
// while the client is there. It posts nothing until it finds the client. Its page object lets the
// session's scripts ask whether the game is idle before they replace it.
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
  const MAX_PACKET_BYTES = 30000;  // the ledger refuses a packet over 32,768 bytes
  const MAX_RECORDS = 20;          // the ledger takes at most 20 records per packet
  const TICK_MS = 250;             // a spin lasts seconds; this sees its start and its end
  const KEEPALIVE_MS = 2000;       // the ledger lets another frame take over after 4 s of silence
  const PAGE_NAME = '__jixMobileSlotReaderV1';
  const {read, bodyBytes: bytes, randomID} = jixReaderKit;

  const amount = (value) => (typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value + 0 : null);
  const cents = (value) => Math.round(value * 100);
  const units = (value) => cents(value) / 100;
  const count = (value) => (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? value + 0 : 0);
  const roomText = (value) => {
    const textValue = typeof value === 'number' ? `${value}` : value;
    return typeof textValue === 'string' && /^[0-9]{1,6}$/.test(textValue) ? `${textValue}` : null;
  };
  const spinText = (value) => (typeof value === 'string' && /^[0-9a-f]{24}$/.test(value) ? `${value}` : '');

  // The game of this frame and its catalogue entry: the path and query the game is served under,
  // and the version the catalogue the wrapper passed knows for it.
  const gameOfPage = () => {
    const page = new URL(location.href);
    const games = page.searchParams.getAll('gn');
    if (!page.pathname.startsWith('/egames/') || games.length !== 1) return null;
    const profiles = Array.isArray(jixSymbolProfiles) ? jixSymbolProfiles : [];
    const profile = profiles.find((entry) => entry && entry.game === games[0] && entry.provider === 'ATG');
    return profile && typeof profile.version === 'string' ? {game: `${profile.game}`, version: `${profile.version}`} :
      null;
  };

  // What the machine shows now, or nothing when the client cannot be read.
  const snapshot = (client) => {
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
      spinId: spinText(read(spin, ATG_SLOT_ADAPTER.spinId)), win: amount(read(spin, ATG_SLOT_ADAPTER.spinWin)) ?? 0,
      freeAwarded: count(read(spin, ATG_SLOT_ADAPTER.spinFreeAwarded)),
      freeActive: read(free, ATG_SLOT_ADAPTER.freeActive) === true,
      freeRemaining: count(read(free, ATG_SLOT_ADAPTER.freeRemaining)), multiplier,
      auto: read(client, ATG_SLOT_ADAPTER.auto) === true};
  };

  // The settled record of `open` given the idle machine `now`, or nothing when the figures do not
  // add up (the balance moved by more than stake and win, as when a spin was missed).
  const settle = (profile, open, now, settledAt) => {
    const before = cents(open.before);
    const after = cents(now.balance);
    const cost = cents(open.stake);
    const payout = cents(now.win);
    const spinId = now.spinId || open.spinId;
    if (!spinId || cost <= 0 || before - cost + payout !== after || open.room !== now.room) return null;
    return {game: profile.game, version: profile.version, room: now.room, spinId, before, after, cost, payout,
      net: payout - cost, freeAwarded: now.freeAwarded, startedAt: open.startedAt, settledAt};
  };

  // The packet, kept under the cap by leaving out the oldest records.
  const fitPacket = (packet) => {
    let body = packet;
    while (bytes(body) > MAX_PACKET_BYTES && body.records.length > 0) {
      body = {...body, records: body.records.slice(1)};
    }
    return bytes(body) > MAX_PACKET_BYTES ? null : body;
  };

  const install = (profile) => {
    try { window[PAGE_NAME]?.stop?.(); } catch (error) { /* the old reader goes anyway */ }
    const frameID = randomID(12);
    let timer = null;
    let found = false;
    let lastIdle = null;   // the machine at the last idle reading
    let open = null;       // the spin in progress: its start, the balance before it, stake, room
    let doubt = false;     // a spin did not add up: the next packet says so
    let records = [];      // the newest settled spins, oldest first
    let totals = {count: 0, cost: 0, payout: 0, net: 0};
    let lastSignature = '';
    let lastPostAt = 0;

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
      if (timer === null) return;
      try {
        const client = read(window, ATG_SLOT_ADAPTER.client);
        if (!client || typeof client !== 'object') return;
        found = true;
        const checkedAt = Date.now();
        const version = read(client, ATG_SLOT_ADAPTER.version);
        const now = version === profile.version ? snapshot(client) : null;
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
              records = [...records.slice(-(MAX_RECORDS - 1)), record];
              totals = {count: totals.count + 1, cost: units(totals.cost + record.cost / 100),
                payout: units(totals.payout + record.payout / 100), net: units(totals.net + record.net / 100)};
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
        const body = {...withPending, totals, records};
        const signature = JSON.stringify(body);
        if (signature === lastSignature && checkedAt - lastPostAt < KEEPALIVE_MS) return;
        const packet = fitPacket({...body, checkedAt});
        if (!packet) return;
        lastSignature = signature;
        lastPostAt = checkedAt;
        doubt = false;
        window.webkit.messageHandlers.jixReader.postMessage(packet);
      } catch (error) {
        // A page that changed under the reader is read again at the next tick.
      }
    };

    const reader = {
      jixOwns(candidateNonce, candidateOwner) { return candidateNonce === jixNonce && candidateOwner === frameID; },
      // Idle: no spin runs or is being settled, and no free games are left.
      readyForRestart() {
        if (timer === null || !found) return true;
        const now = snapshot(read(window, ATG_SLOT_ADAPTER.client));
        return open === null && now !== null && !now.spinning && !now.freeActive;
      },
      stop() {
        jixReaderKit.endInterval(timer);
        timer = null;
        if (window[PAGE_NAME] === reader) delete window[PAGE_NAME];
      },
    };
    window[PAGE_NAME] = reader;
    if (!profile.reading) return;
    timer = setInterval(tick, TICK_MS);
    tick();
  };

  try {
    const profile = gameOfPage();
    install(profile ? {...profile, reading: true} : {game: '', version: '', reading: false});
  } catch (error) {
    // Never into the page.
  }
}
