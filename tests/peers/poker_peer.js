// Spins the mini poker slot of vantor-devserver once with the published node-signalr client:
// node poker_peer.js BASE_URL COOKIE
// Prints "listening 0" (the NodePeer handshake), then one line per step: "jackpot ...", "reply N",
// "result {...}", "order reply,result" (the order in which the answer's frame and the hand's frame
// reached the client), then "done" or "fail ...".
'use strict';
const [baseUrl, cookie] = process.argv.slice(2);
console.log('listening 0');
const say = (line) => console.log(line);
const fail = (why) => { say('fail ' + why); process.exit(1); };
setTimeout(() => fail('timeout'), 15000);

const { Client } = require('node-signalr');
const client = new Client(baseUrl + '/minigame', ['miniPokerHub']);
client.headers['Cookie'] = cookie;
client.reconnectDelayTime = 60000;
const order = [];
let spun = false;
// The frames in the order they arrive: the library settles a call's promise a microtask later, so
// its callbacks alone would not tell which of two frames read together came first.
const receive = client._receiveMessage.bind(client);
client._receiveMessage = (message) => {
  const data = typeof message.data === 'string' && message.data !== '{}' ? JSON.parse(message.data) : {};
  if (typeof data.R === 'number') order.push('reply');  // the spin's answer (the others are null)
  if (Array.isArray(data.M) && data.M.some((m) => m.M === 'resultSpinPokerSlot')) order.push('result');
  receive(message);
};

let finished = 0;
function finish() {
  if (++finished < 2) return;
  say('order ' + order.join(','));
  client.end();
  setTimeout(() => { say('done'); process.exit(0); }, 300);
}

client.connection.hub.on('miniPokerHub', 'jackpotPokerSlot', (jackpot) => {
  say('jackpot ' + JSON.stringify(jackpot));
  if (spun) return;
  spun = true;
  client.connection.hub.call('miniPokerHub', 'SpinPokerSlot', 1, 1)
    .then((reply) => { say('reply ' + JSON.stringify(reply)); finish(); })
    .catch((e) => fail('spin ' + e));
});
client.connection.hub.on('miniPokerHub', 'resultSpinPokerSlot', (result) => {
  say('result ' + JSON.stringify(result));
  finish();
});
client.on('connected', () => {
  say('connected');
  client.connection.hub.call('miniPokerHub', 'GetJackpotPokerSlot', 1, 1).catch((e) => fail('jackpot ' + e));
});
client.on('error', (e) => fail('error ' + (e && e.code)));
client.start();
