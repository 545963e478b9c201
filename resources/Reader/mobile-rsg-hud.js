// The RSG display reader. In the main frame of a supported RSG game page it reports, on
// "jix:mobile-thor" (adapter version 2), what the game's display shows: balance, stake, win and
// play mode, and how far it got in finding them. It never claims a settlement or a room history.
// It posts whenever the display changes and at least every two seconds.
{
  // ---- Reading adapter: everything this reader knows about the RSG game's display ----------------
  // Correct these entries, and nothing below them, when the client changes its names.
  const RSG_HUD_ADAPTER = {
    // The global name under which the game client keeps its state.
    client: 'rsgSlotClient',
    // The client's version text ("major.minor.patch").
    version: 'version',
    // The display object of the client, and in it the balance, the total stake and the win shown,
    // in currency units.
    hud: 'hud',
    balance: 'balance',
    stake: 'totalBet',
    win: 'win',
    // The play mode shown by the two-mode game ("thor" or "seth").
    mode: 'playMode',
  };

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:mobile-thor';
  const ADAPTER_VERSION = 2;
  const MAX_BODY_BYTES = jixRsgDisplayBudget;  // under the display intake's cap on a body
  const TICK_MS = 500;          // the display changes with each spin, a few times a second at most
  const KEEPALIVE_MS = 2000;    // the display counts as gone after 4 s of silence
  const PAGE_NAME = '__jixRsgVisibleHudV1';
  const TWO_MODE_GAME = 'GodsofWarThorVSSeth';  // the one game whose display shows a play mode
  const {read, randomID, poster, under} = jixReaderKit;
  const {amount} = jixSlotLedger;

  // The display's values and the reader's stage: {stage, gameVersion, current}.
  const look = (profile) => {
    const client = read(window, RSG_HUD_ADAPTER.client);
    if (!client || typeof client !== 'object') return {stage: 'waiting-system'};
    const version = read(client, RSG_HUD_ADAPTER.version);
    if (typeof version !== 'string' || !/^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$/.test(version)) {
      return {stage: 'waiting-version'};
    }
    const gameVersion = `${version}`;
    if (gameVersion !== profile.version) return {stage: 'unsupported', gameVersion};
    const hud = read(client, RSG_HUD_ADAPTER.hud);
    if (!hud || typeof hud !== 'object') return {stage: 'waiting-ui', gameVersion};
    const balance = amount(read(hud, RSG_HUD_ADAPTER.balance));
    const stake = amount(read(hud, RSG_HUD_ADAPTER.stake));
    const win = amount(read(hud, RSG_HUD_ADAPTER.win)) ?? 0;
    if (balance === null || stake === null || stake <= 0) return {stage: 'waiting-values', gameVersion};
    const mode = profile.game === TWO_MODE_GAME ? read(client, RSG_HUD_ADAPTER.mode) : null;
    const current = mode === 'thor' || mode === 'seth' ? {balance, stake, displayWin: win, mode} : {balance, stake, displayWin: win};
    return {stage: 'ready', gameVersion, current};
  };

  const install = (profile) => {
    const frameID = `hud${randomID(12)}`;
    const post = poster(KEEPALIVE_MS, under(MAX_BODY_BYTES));
    jixReaderKit.startReader(PAGE_NAME, {reading: profile.reading, tickMs: TICK_MS, tick: () => {
      const seen = look(profile);
      const state = seen.stage === 'ready' ? 'ready' : seen.stage === 'unsupported' ? 'unsupported' : 'waiting';
      const head = {channel: CHANNEL, adapterVersion: ADAPTER_VERSION, nonce: jixNonce, frameID, game: profile.game,
        state, diagnosticStage: seen.stage, readerReady: state === 'ready', settlementVerified: false,
        roomHistoryAvailable: false};
      const withVersion = seen.gameVersion ? {...head, gameVersion: seen.gameVersion} : head;
      post(seen.current ? {...withVersion, current: seen.current} : withVersion, Date.now());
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
