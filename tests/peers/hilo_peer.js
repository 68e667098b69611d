// Plays one Hi-Lo turn on vantor-devserver's mini-game service with the published node-signalr
// client: node hilo_peer.js BASE_URL COOKIE   (BASE_URL ends in /minigame)
// Asks for the jackpot and the turn in progress, plays Bit room 1, guesses the likelier side once,
// takes the prize. Prints "listening 0" (the NodePeer handshake), one line per message, then
// "done" or "fail ...".
'use strict';
const [baseUrl, cookie] = process.argv.slice(2);
console.log('listening 0');
const say = (line) => console.log(line);
const fail = (why) => { say('fail ' + why); process.exit(1); };
setTimeout(() => fail('timeout'), 15000);

const { Client } = require('node-signalr');
const hub = 'hiLoHub';
const client = new Client(baseUrl, [hub]);
client.headers['Cookie'] = cookie;
client.reconnectDelayTime = 60000;
const bet = (kind, direction) =>
  client.connection.hub.call(hub, 'SetBetCardSlot', 1, kind, direction, 1)
    .then((code) => say('bet answer ' + JSON.stringify(code)))
    .catch((e) => fail('bet ' + e));

client.connection.hub.on(hub, 'jackpotCardSlot', (jackpot) => say('jackpot ' + JSON.stringify(jackpot)));
client.connection.hub.on(hub, 'resultCardSlotAccountInfo', (info) => {
  say('account ' + JSON.stringify(info));
  if (info.currentStep === 0) bet(0, 1);
});
client.connection.hub.on(hub, 'resultCardSlotSetBet', (result) => {
  say('result ' + JSON.stringify(result));
  if (result.responseStatus < 0) fail('refused');
  else if (result.step === 1) bet(1, result.betRateUp > 0 && result.betRateUp <= result.betRateDown ? 1 : 0);
  else if (result.step > 1) bet(2, 1);
  else setTimeout(() => { client.end(); say('done'); process.exit(0); }, 100);
});
client.on('connected', () => {
  say('connected');
  client.connection.hub.call(hub, 'GetJackpotCardSlot', 1, 1).catch((e) => fail('jackpot ' + e));
  client.connection.hub.call(hub, 'GetAccountInfoCardSlot').catch((e) => fail('account ' + e));
});
client.on('error', (e) => fail('error ' + (e && e.code)));
client.start();
