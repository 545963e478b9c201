// The slot ledger's rules as the slot reader applies them before it posts on
// "jix:mobile-readonly": figures the page shows turned into plain numbers and texts the reader
// made itself, a settled spin turned into a record only when its figures add up, the newest
// records kept, and a packet kept under the channel's cap. Pure functions; they never throw.
const jixSlotLedger = (() => {
  const MAX_RECORDS = jixMaxSlotPacketRecords;  // the ledger takes at most this many records per packet
  const MAX_PACKET_BYTES = jixSlotPacketBudget;  // under the ledger's cap on a packet
  // The spin ids each game deals: digits for the third game, 24 lowercase hex digits otherwise.
  const SPIN_PATTERNS = {sl2602: new RegExp(`^[0-9]{1,${jixMaxDigitSpinIdChars}}$`)};
  const DEFAULT_SPIN_PATTERN = /^[0-9a-f]{24}$/;
  const ROOM_PATTERN = new RegExp(`^[0-9]{1,${jixRoomNumberDigits}}$`);

  // A money figure in currency units, or null when the page shows none or a nonsense value.
  const amount = (value) => (typeof value === 'number' && Number.isFinite(value) && value >= 0 &&
    value < jixAmountLimitUnits ? value + 0 : null);
  const cents = (value) => Math.round(value * 100);
  const units = (value) => cents(value) / 100;
  const count = (value) => (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0 ? value + 0 : 0);
  // A machine number of one to six digits, as a text the reader made.
  const roomText = (value) => {
    const textValue = typeof value === 'number' ? `${value}` : value;
    return typeof textValue === 'string' && ROOM_PATTERN.test(textValue) ? `${textValue}` : null;
  };
  const spinText = (game, value) => {
    const pattern = SPIN_PATTERNS[game] || DEFAULT_SPIN_PATTERN;
    return typeof value === 'string' && pattern.test(value) ? `${value}` : '';
  };

  // The settled record of the spin `open` ({before, stake, room, spinId, startedAt} in units) that
  // ended on the idle machine `now` ({balance, win, room, spinId, freeAwarded}), or null when the
  // figures do not add up (the balance moved by more than stake and win, as when a spin was
  // missed), the spin cost nothing, or the machine changed.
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

  // The newest records with `record` added, and the running totals with it counted.
  const append = (records, totals, record) => ({
    records: [...records.slice(-(MAX_RECORDS - 1)), record],
    totals: {count: totals.count + 1, cost: units(totals.cost + record.cost / 100),
      payout: units(totals.payout + record.payout / 100), net: units(totals.net + record.net / 100)},
  });

  // The packet, kept under the cap by leaving out the oldest records; null when even without
  // records it is too large.
  const fitPacket = (packet) => jixReaderKit.fitRecords(packet, MAX_PACKET_BYTES);

  return Object.freeze({amount, cents, units, count, roomText, spinText, settle, append, fitPacket});
})();
