// The confirmed-room navigator. In an ATG slot game frame it carries out one machine switch the
// user approved: it checks that the command was built for this frame, this reader and this game,
// that the game is idle and the target machine is open, operates the game's own switch control at
// most once, and then reports on "jix:confirmed-room-switch" what the game does: "sent" once the
// control was operated, "ack" when the game shows the target machine, "rejected" when the game
// refuses it, "blocked" when the command expires without either. It never talks to the game's
// servers and never operates the control a second time for a command.
//
// `options.resumeAfterReload` is accepted for the installer's signature and never acted on: a
// switch is not resumed across a reload, which may already have carried it out.
function installJixConfirmedRoomNavigation(profile, nonce, owner, options) {
  // ---- Reading adapter: everything this navigator knows about the ATG game client ---------------
  // Correct these entries, and nothing below them, when the client changes its names.
  const ATG_SWITCH_ADAPTER = {
    // The global name under which the game client keeps its state, and its version text.
    client: 'atgClient',
    version: 'version',
    // The machine (room) number in view.
    room: 'room',
    // The current spin and its status ("idle" or "spining", the client's spelling).
    spin: 'spin',
    spinStatus: 'status',
    idle: 'idle',
    // The running free games, and whether auto-spin runs.
    free: 'free',
    freeActive: 'active',
    auto: 'auto',
    // The machines the switch control offers: entries with a number and a state; only an open
    // machine may be chosen.
    machines: 'machines',
    machineNumber: 'number',
    machineState: 'state',
    open: 'open',
    // The switch control: a method of the client called with the machine number.
    switchControl: 'switchMachine',
    // The client's record of the switch it works on, and the word with which it refuses one.
    switching: 'switching',
    switchingTarget: 'target',
    switchingState: 'state',
    refused: 'refused',
  };

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:confirmed-room-switch';
  const PAGE_NAME = '__jixConfirmedRoomNavigationV1';
  const WATCH_MS = 250;  // a switch takes the game seconds; this sees it arrive
  const ID = /^[a-f0-9]{32}$/;
  const ROOM = new RegExp(`^[0-9]{1,${jixRoomNumberDigits}}$`);

  // One value of the page, or undefined: a getter or proxy of the page may throw.
  const read = (object, key) => {
    try {
      return object !== null && (typeof object === 'object' || typeof object === 'function') ? object[key] : undefined;
    } catch (error) {
      return undefined;
    }
  };
  // The room number rule of the system: 1 to 6 digits of value 1 to 999,999, without leading zeros.
  const roomNumber = (value) => {
    const textValue = typeof value === 'number' && Number.isSafeInteger(value) ? `${value}` : value;
    if (typeof textValue !== 'string' || !ROOM.test(textValue)) return null;
    const number = Number.parseInt(textValue, 10);
    return number >= 1 && number <= jixMaxRoomNumber ? `${number}` : null;
  };
  const blocked = (reason) => ({state: 'blocked', reason});

  const profileGame = `${read(profile, 'id')}`;
  const profileVersion = `${read(profile, 'version')}`;

  let stopped = false;
  let watch = null;
  // Every command id this navigator was given: each one operates the control at most once.
  const seen = new Set();

  const post = (command, phase, reason) => {
    if (stopped) return;
    try {
      const body = {channel: CHANNEL, nonce, frameID: owner, game: profileGame, version: profileVersion,
        id: command.id, target: command.target, checkedAt: Date.now(), phase};
      window.webkit.messageHandlers.jixReader.postMessage(reason ? {...body, reason} : body);
    } catch (error) {
      // A page without the handler hears nothing; the session then reads the game back itself.
    }
  };

  const endWatch = () => {
    try {
      if (watch !== null) clearInterval(watch);
    } catch (error) {
      // The stopped flag keeps a late tick from reading.
    }
    watch = null;
  };

  // Follows the switch after the control was operated, until the game shows the target, refuses
  // it, or the command expires.
  const follow = (command, target) => {
    endWatch();
    const tick = () => {
      if (stopped || watch === null) return;
      try {
        const client = read(window, ATG_SWITCH_ADAPTER.client);
        const switching = read(client, ATG_SWITCH_ADAPTER.switching);
        if (roomNumber(read(client, ATG_SWITCH_ADAPTER.room)) === target) {
          endWatch();
          post(command, 'ack');
        } else if (roomNumber(read(switching, ATG_SWITCH_ADAPTER.switchingTarget)) === target &&
            read(switching, ATG_SWITCH_ADAPTER.switchingState) === ATG_SWITCH_ADAPTER.refused) {
          endWatch();
          post(command, 'rejected');
        } else if (Date.now() > command.expiresAt) {
          endWatch();
          post(command, 'blocked', 'timeout');
        }
      } catch (error) {
        // Read again at the next tick.
      }
    };
    watch = setInterval(tick, WATCH_MS);
  };

  // The checks of a command, in order; a reason when it must not be carried out.
  const refusal = (command, client) => {
    if (!client || typeof client !== 'object') return 'changed';
    if (read(client, ATG_SWITCH_ADAPTER.version) !== profileVersion) return 'unsupported';
    if (Date.now() > command.expiresAt) return 'timeout';
    if (watch !== null) return 'pending';
    if (roomNumber(read(client, ATG_SWITCH_ADAPTER.room)) !== roomNumber(command.current)) return 'changed';
    if (read(client, ATG_SWITCH_ADAPTER.auto) === true) return 'auto';
    if (read(read(client, ATG_SWITCH_ADAPTER.free), ATG_SWITCH_ADAPTER.freeActive) === true) return 'free';
    if (read(read(client, ATG_SWITCH_ADAPTER.spin), ATG_SWITCH_ADAPTER.spinStatus) !== ATG_SWITCH_ADAPTER.idle) {
      return 'busy';
    }
    const machines = read(client, ATG_SWITCH_ADAPTER.machines);
    const target = roomNumber(command.target);
    const machine = Array.isArray(machines) ?
      machines.find((entry) => roomNumber(read(entry, ATG_SWITCH_ADAPTER.machineNumber)) === target) : undefined;
    if (!machine) return 'missing';
    if (read(machine, ATG_SWITCH_ADAPTER.machineState) !== ATG_SWITCH_ADAPTER.open) return 'occupied';
    if (typeof read(client, ATG_SWITCH_ADAPTER.switchControl) !== 'function') return 'unsupported';
    return null;
  };

  // The command as this navigator accepts it: built for its nonce, owner, game and version, with
  // a fresh id, two room numbers and an expiry.
  const accepted = (command) => {
    if (!command || typeof command !== 'object') return null;
    const {id, current, target, expiresAt} = command;
    if (command.nonce !== nonce || command.frameID !== owner) return null;
    if (command.game !== profileGame || command.version !== profileVersion) return null;
    if (typeof id !== 'string' || !ID.test(id) || !roomNumber(current) || !roomNumber(target)) return null;
    if (typeof expiresAt !== 'number' || !Number.isFinite(expiresAt)) return null;
    return {id: `${id}`, current: `${current}`, target: `${target}`, expiresAt: expiresAt + 0};
  };

  const navigator = {
    jixOwns(candidateNonce, candidateOwner) { return candidateNonce === nonce && candidateOwner === owner; },
    async execute(given) {
      let operated = false;
      try {
        if (stopped) return blocked('changed');
        const command = accepted(given);
        if (!command) return blocked('changed');
        if (seen.has(command.id)) return blocked('pending');
        seen.add(command.id);
        const client = read(window, ATG_SWITCH_ADAPTER.client);
        const reason = refusal(command, client);
        if (reason) return blocked(reason);
        const target = roomNumber(command.target);
        operated = true;
        try {
          const outcome = client[ATG_SWITCH_ADAPTER.switchControl](target);
          // A control that answers later is not awaited: its progress shows in the client's state.
          if (outcome && typeof outcome.catch === 'function') outcome.catch(() => {});
        } catch (error) {
          // The control may or may not have acted: the switch is followed like any other.
        }
        post(command, 'sent');
        follow(command, target);
        return {state: 'sent'};
      } catch (error) {
        // Never into the page; once the control was touched the answer is that it was.
        return operated ? {state: 'sent'} : blocked('changed');
      }
    },
    stop() {
      stopped = true;
      endWatch();
      try {
        if (window[PAGE_NAME] === navigator) delete window[PAGE_NAME];
      } catch (error) {
        // A page that froze the window object keeps a stopped navigator.
      }
    },
  };

  try {
    window[PAGE_NAME]?.stop?.();
  } catch (error) {
    // The old navigator goes anyway.
  }
  try {
    window[PAGE_NAME] = navigator;
  } catch (error) {
    // A page that froze the window object gets no navigator; the session hears it as a change.
  }
  return navigator;
}
