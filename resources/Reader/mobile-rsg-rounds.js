// The RSG round reader. In the main frame of a supported RSG game page ("/Web/SlotGame5?dir=<game>")
// it reads the game client's own round state and posts, on "jix:rsg-rounds", whether it is
// attached, the spin in progress and each settled paid spin as a record, whenever that changes and
// at least every few seconds while the client is there. It posts nothing until it finds the
// client. Its page object lets the session ask whether the game is idle before it replaces it.
{
  // ---- Reading adapter: everything this reader knows about the RSG game client -------------------
  // Correct these entries, and nothing below them, when the client changes its names.
  const RSG_ROUND_ADAPTER = {
    // The global name under which the game client keeps its state.
    client: 'rsgSlotClient',
    // The client's version text, compared with the catalogue's version of the game.
    version: 'version',
    // The balance and the total stake of one spin, in currency units.
    balance: 'balance',
    stake: 'totalBet',
    // The play mode the two-mode game is in ("thor" or "seth").
    mode: 'playMode',
    // Whether auto-spin runs.
    auto: 'autoPlay',
    // The current round: the game's serial of it (it may change while the round cascades), its
    // state ("idle" or "spinning"), the win it shows, whether it is a free game, and the free
    // games left.
    round: 'round',
    roundSerial: 'serial',
    roundState: 'state',
    roundWin: 'win',
    roundFree: 'isFreeGame',
    freeLeft: 'freeSpinsLeft',
    // The state values of a round.
    idle: 'idle',
    spinning: 'spinning',
  };

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:rsg-rounds';
  const PROTOCOL_VERSION = 1;
  const TICK_MS = 250;        // a spin lasts seconds; this sees its start and its end
  const KEEPALIVE_MS = 2000;  // the ledger lets another frame take over after 4 s of silence
  const PAGE_NAME = '__jixRsgRoundsV1';
  const {read, randomID} = jixReaderKit;
  const {serialText, modeText, stakeUnits} = jixRsgRoundLedger;
  const amount = jixSlotLedger.amount;
  const count = jixSlotLedger.count;

  // What the game shows now, or nothing when the client cannot be read.
  const snapshot = (client, game) => {
    const round = read(client, RSG_ROUND_ADAPTER.round);
    const balance = amount(read(client, RSG_ROUND_ADAPTER.balance));
    const stake = stakeUnits(read(client, RSG_ROUND_ADAPTER.stake));
    const state = read(round, RSG_ROUND_ADAPTER.roundState);
    if (balance === null || stake === null) return null;
    if (state !== RSG_ROUND_ADAPTER.idle && state !== RSG_ROUND_ADAPTER.spinning) return null;
    return {balance, stake, spinning: state === RSG_ROUND_ADAPTER.spinning,
      serial: serialText(read(round, RSG_ROUND_ADAPTER.roundSerial)),
      win: amount(read(round, RSG_ROUND_ADAPTER.roundWin)) ?? 0,
      freeGame: read(round, RSG_ROUND_ADAPTER.roundFree) === true,
      freeLeft: count(read(round, RSG_ROUND_ADAPTER.freeLeft)),
      mode: modeText(game, read(client, RSG_ROUND_ADAPTER.mode)),
      auto: read(client, RSG_ROUND_ADAPTER.auto) === true};
  };

  const install = (profile) => {
    const frameID = randomID(12);
    const post = jixReaderKit.poster(KEEPALIVE_MS, jixRsgRoundLedger.fitPacket);
    let found = false;
    let lastIdle = null;  // the game at the last idle reading
    let open = null;      // the round in progress
    let doubt = null;     // the reason the next packet reports a doubt
    let records = [];     // the newest settled paid spins, oldest first

    // A paid spin opens when the game starts spinning; a free game is followed only so that its
    // end is not taken for the end of a paid spin. A spin first seen already running has no known
    // balance before it and ends in review.
    const follow = (now, checkedAt) => {
      if (now.spinning && !open) {
        open = {free: now.freeGame, startedAt: checkedAt, before: lastIdle ? lastIdle.balance : null, stake: now.stake,
          serial: now.serial, mode: now.mode, joined: lastIdle === null};
      } else if (now.spinning && open && !open.serial && now.serial) {
        open = {...open, serial: now.serial};
      } else if (!now.spinning && open) {
        if (!open.free) {
          const result = open.joined ? {reason: 'incomplete'} :
            jixRsgRoundLedger.settle(profile, open, now, checkedAt);
          if (result.record) records = jixRsgRoundLedger.append(records, result.record);
          else doubt = result.reason;
        }
        open = null;
      }
      if (!now.spinning) lastIdle = now;
    };

    const pending = () => {
      const base = {cost: open.stake, freeGame: false, startedAt: open.startedAt};
      const withSerial = open.serial ? {...base, serial: open.serial} : base;
      return open.mode ? {...withSerial, mode: open.mode} : withSerial;
    };

    const tick = () => {
      const client = read(window, RSG_ROUND_ADAPTER.client);
      if (!client || typeof client !== 'object') return;
      found = true;
      const checkedAt = Date.now();
      const now = read(client, RSG_ROUND_ADAPTER.version) === profile.version ? snapshot(client, profile.game) : null;
      if (now) follow(now, checkedAt);
      const running = open !== null && !open.free;
      const phase = doubt ? 'review' : running ? 'running' : 'observing';
      const head = {channel: CHANNEL, protocolVersion: PROTOCOL_VERSION, nonce: jixNonce, frameID, game: profile.game,
        version: profile.version, hooked: now !== null, roomHistoryAvailable: false, phase};
      const withReason = doubt ? {...head, reason: doubt} : head;
      const withPending = running && !doubt ? {...withReason, pending: pending()} : withReason;
      // Records are sent only while attached: the ledger refuses them from a reader that is not.
      if (post({...withPending, records: now ? records : []}, checkedAt)) doubt = null;
    };

    let running = () => false;
    running = jixReaderKit.startReader(PAGE_NAME, {reading: profile.reading, tickMs: TICK_MS, tick, methods: {
      // Idle: no spin runs or is being settled, no free games are left and auto-spin is off.
      readyForRestart() {
        try {
          if (!running() || !found) return true;
          const now = snapshot(read(window, RSG_ROUND_ADAPTER.client), profile.game);
          return open === null && now !== null && !now.spinning && now.freeLeft === 0 && !now.auto;
        } catch (error) {
          return false;
        }
      },
    }});
  };

  try {
    const page = window.top === window ? jixSlotProfiles.fromUrl(location.href) : null;
    install(page && page.provider === 'RSG' ? {game: page.id, version: page.version, reading: true} :
      {game: '', version: '', reading: false});
  } catch (error) {
    // Never into the page.
  }
}
