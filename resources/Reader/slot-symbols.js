// Placeholder until the real reader arrives: creates its page object and posts nothing.
function installJixSlotSymbols(nonce, profiles, owner) {
  const frameID = Array.from(crypto.getRandomValues(new Uint8Array(16)),
    (byte) => byte.toString(16).padStart(2, '0')).join('');
  const reader = {
    jixFrameID: frameID,
    jixOwns(candidateNonce, candidateOwner) { return candidateNonce === nonce && candidateOwner === owner; },
    stop() { if (window.__jixSlotSymbolsV1 === reader) delete window.__jixSlotSymbolsV1; },
  };
  window.__jixSlotSymbolsV1 = reader;
  return true;
}
