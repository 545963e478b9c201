// The RSG round ledger's rules as the round reader applies them before it posts on
// "jix:rsg-rounds": serials and play modes checked the way the ledger checks them, a settled spin
// turned into a record only when its figures add up (or into the reason it does not), the newest
// records kept, and a packet kept under the channel's cap. Pure functions; they never throw.
const jixRsgRoundLedger = (() => {
  const MAX_RECORDS = jixMaxRsgPacketRecords;  // the ledger takes at most this many records per packet
  const MAX_PACKET_BYTES = jixRsgPacketBudget;  // under the ledger's cap on a packet
  const MAX_CENTS = jixMaxCents;                // the largest amount a record may carry
  const SERIAL_PATTERN = new RegExp(`^[A-Za-z0-9_-]{1,${jixMaxRsgSerialChars}}$`);
  // The one game with two play modes, and its modes' names.
  const TWO_MODE_GAME = 'GodsofWarThorVSSeth';
  const MODES = ['thor', 'seth'];

  const serialText = (value) => {
    const textValue = typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? `${value}` : value;
    return typeof textValue === 'string' && SERIAL_PATTERN.test(textValue) ? `${textValue}` : null;
  };
  // The play mode a record of `game` may carry: only the two-mode game has one.
  const modeText = (game, value) => (game === TWO_MODE_GAME && MODES.includes(value) ? `${value}` : null);
  // A stake the ledger takes: above zero, below the amount limit and in whole cents.
  const stakeUnits = (value) => {
    if (typeof value !== 'number' || !Number.isFinite(value) || value <= 0 || value >= jixAmountLimitUnits) return null;
    const rounded = Math.round(value * 100) / 100;
    return Math.abs(rounded - value) < 0.0000001 ? rounded : null;
  };
  const cents = (value) => Math.round(value * 100);
  const inRange = (value) => Number.isSafeInteger(value) && value >= 0 && value <= MAX_CENTS;

  // The record of the paid spin `open` ({before, stake, startedAt, serial, mode} in units) that
  // ended on the idle game `now` ({balance, win, serial}), as {record} or {reason} when it cannot
  // be recorded: no serial, figures out of range, or a balance that moved by more than stake and
  // win (a spin missed, or money moved outside the game).
  const settle = (profile, open, now, settledAt) => {
    const serial = open.serial || now.serial;
    if (!serial) return {reason: 'incomplete'};
    const before = cents(open.before);
    const after = cents(now.balance);
    const cost = cents(open.stake);
    const payout = cents(now.win);
    if (![before, after, cost, payout].every(inRange) || cost === 0) return {reason: 'ambiguous'};
    if (before - cost + payout !== after) return {reason: 'balance-mismatch'};
    const record = {game: profile.game, version: profile.version, serial, before, after, cost, payout,
      net: payout - cost, freeGame: false, startedAt: open.startedAt, settledAt: Math.max(settledAt, open.startedAt)};
    const withMode = open.mode ? {...record, mode: open.mode} : record;
    const last = now.serial && now.serial !== serial ? now.serial : null;
    return {record: last ? {...withMode, lastSerial: last} : withMode};
  };

  // The newest records with `record` added.
  const append = (records, record) => [...records.slice(-(MAX_RECORDS - 1)), record];

  // The packet, kept under the cap by leaving out the oldest records; null when even without
  // records it is too large.
  const fitPacket = (packet) => jixReaderKit.fitRecords(packet, MAX_PACKET_BYTES);

  return Object.freeze({serialText, modeText, stakeUnits, settle, append, fitPacket});
})();
