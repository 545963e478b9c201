// The feature-price reader of the two-mode RSG game. In the main frame of that game's page it
// reports, on "jix:slot-symbols" (kind "quote"), the prices the game's purchase panel shows for
// its two purchasable features, and which one is chosen; "hidden" while the panel is not shown.
// It only reads: it never opens the panel or chooses a feature.
{
  // ---- Reading adapter: everything this reader knows about the purchase panel --------------------
  const RSG_QUOTE_ADAPTER = {
    // The global name of the game client and its version text.
    client: 'rsgSlotClient',
    version: 'version',
    // The play mode the game is in ("thor" or "seth").
    mode: 'playMode',
    // The purchase panel: whether it is shown, and its options, each with its feature ("free" or
    // "super"), its displayed price in currency units and whether it is chosen.
    panel: 'buyFeaturePanel',
    visible: 'visible',
    options: 'options',
    feature: 'type',
    price: 'price',
    selected: 'selected',
  };

  // ---- Limits ---------------------------------------------------------------------------------
  const CHANNEL = 'jix:slot-symbols';
  const PROTOCOL_VERSION = 1;
  const GAME = 'GodsofWarThorVSSeth';  // the only game with a priced purchase panel
  const TICK_MS = 500;                 // prices change only when the player changes the stake
  const KEEPALIVE_MS = 2000;
  const MAX_BODY_BYTES = jixFeatureQuoteBudget;
  const PAGE_NAME = '__jixRsgFeatureQuoteV1';
  const FEATURES = ['free', 'super'];
  const {read, randomID, poster, under} = jixReaderKit;

  // The panel as {state, quote}: hidden, or both prices with the chosen one. A panel that cannot
  // be read whole is reported hidden, never half.
  const look = (client) => {
    const panel = read(client, RSG_QUOTE_ADAPTER.panel);
    const mode = read(client, RSG_QUOTE_ADAPTER.mode);
    const raw = read(panel, RSG_QUOTE_ADAPTER.options);
    if (read(panel, RSG_QUOTE_ADAPTER.visible) !== true || (mode !== 'thor' && mode !== 'seth') || !Array.isArray(raw) ||
        raw.length !== FEATURES.length) {
      return {state: 'hidden'};
    }
    const options = raw.map((option) => {
      const price = jixSlotLedger.amount(read(option, RSG_QUOTE_ADAPTER.price));
      return {feature: read(option, RSG_QUOTE_ADAPTER.feature), displayedPriceCents: price === null ? 0 :
        jixSlotLedger.cents(price), selected: read(option, RSG_QUOTE_ADAPTER.selected) === true};
    });
    const features = options.map((option) => option.feature).sort();
    if (features.join() !== FEATURES.join() || options.some((option) => option.displayedPriceCents < 1)) {
      return {state: 'hidden'};
    }
    const chosen = options.filter((option) => option.selected);
    if (chosen.length > 1) return {state: 'hidden'};
    const quote = {mode: `${mode}`, options: options.map((option) => ({...option, feature: `${option.feature}`}))};
    return chosen.length === 1 ? {state: 'ready', quote: {...quote, selectedFeature: `${chosen[0].feature}`}} :
      {state: 'awaitingSelection', quote};
  };

  const install = (profile) => {
    const frameID = `quote${randomID(12)}`;
    const post = poster(KEEPALIVE_MS, under(MAX_BODY_BYTES));
    jixReaderKit.startReader(PAGE_NAME, {reading: profile.reading, tickMs: TICK_MS, tick: () => {
      const client = read(window, RSG_QUOTE_ADAPTER.client);
      if (!client || typeof client !== 'object' || read(client, RSG_QUOTE_ADAPTER.version) !== profile.version) return;
      const seen = look(client);
      const head = {channel: CHANNEL, protocolVersion: PROTOCOL_VERSION, nonce: jixNonce, frameID, game: GAME,
        version: profile.version, kind: 'quote', state: seen.state};
      post(seen.quote ? {...head, quote: seen.quote} : head, Date.now());
    }});
  };

  try {
    const page = window.top === window ? jixSlotProfiles.fromUrl(location.href) : null;
    install(page && page.id === GAME ? {version: page.version, reading: true} : {version: '', reading: false});
  } catch (error) {
    // Never into the page.
  }
}
