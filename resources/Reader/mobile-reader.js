// Placeholder until the real reader arrives: creates its page object and posts nothing.
{
  const frameID = Array.from(crypto.getRandomValues(new Uint8Array(16)),
    (byte) => byte.toString(16).padStart(2, '0')).join('');
  const reader = {
    jixOwns(candidateNonce, candidateOwner) { return candidateNonce === jixNonce && candidateOwner === frameID; },
    readyForRestart() { return true; },
    stop() { if (window.__jixMobileSlotReaderV1 === reader) delete window.__jixMobileSlotReaderV1; },
  };
  window.__jixMobileSlotReaderV1 = reader;
}
