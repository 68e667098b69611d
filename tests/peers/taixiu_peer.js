// Plays one round of the dice game of vantor-devserver with the published node-signalr client:
// node taixiu_peer.js BASE_URL COOKIE   (BASE_URL: the mini-game service, .../minigame)
// Prints "listening 0" (the NodePeer handshake), "bet R" with the bet's answer, then, once the test
// has moved the clock on, "result SESSION D1,D2,D3 SUM SIDE" and
// "account SESSION BET REFUND PRIZE BALANCE", then "done" (or "fail ...").
'use strict';
const [baseUrl, cookie] = process.argv.slice(2);
const hub = 'taiXiuHub';
console.log('listening 0');
const say = (line) => console.log(line);
const fail = (why) => { say('fail ' + why); process.exit(1); };
setTimeout(() => fail('timeout'), 30000);

const { Client } = require('node-signalr');
const client = new Client(baseUrl, [hub]);
client.headers['Cookie'] = cookie;
client.reconnectDelayTime = 60000;
const on = (method, handler) => client.connection.hub.on(hub, method, handler);
const call = (method, ...args) => client.connection.hub.call(hub, method, ...args);

on('currentResult', (dice) => {
  say(`result ${dice.GameSessionID} ${dice.Dice1},${dice.Dice2},${dice.Dice3} ${dice.DiceSum} ${dice.LocationIDWin}`);
  call('GetAccountResultTaiXiu', dice.GameSessionID).catch((e) => fail('result ' + e));
});
on('resultOfAccount', (...entries) => {
  if (entries.length !== 1) fail('results ' + JSON.stringify(entries));
  const r = entries[0][0];
  say(`account ${r.GameSessionID} ${r.BetValue} ${r.RefundValue} ${r.PrizeValue} ${r.Balance}`);
  client.end();
  setTimeout(() => { say('done'); process.exit(0); }, 300);
});
client.on('connected', () => {
  say('connected');
  call('GetCurrentRoomsTaiXiu', 1)
    .then(() => call('SetBetTaiXiu', 1, 2, 1000))
    .then((answer) => say('bet ' + JSON.stringify(answer)))
    .catch((e) => fail('bet ' + e));
});
client.on('error', (e) => fail('error ' + (e && e.code)));
client.start();
