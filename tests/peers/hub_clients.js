// Plays the game hub of vantor-devserver with a published client of the classic hub protocol:
// node hub_clients.js node-signalr|signalr-client BASE_URL COOKIE
// Prints "listening 0" (the NodePeer handshake), then one line per step, then "done" or "fail ...".
'use strict';
const [which, baseUrl, cookie] = process.argv.slice(2);
console.log('listening 0');
const say = (line) => console.log(line);
const fail = (why) => { say('fail ' + why); process.exit(1); };
setTimeout(() => fail('timeout'), 15000);

function playWithNodeSignalr() {
  const { Client } = require('node-signalr');
  const client = new Client(baseUrl, ['gameHub']);
  client.headers['Cookie'] = cookie;
  client.reconnectDelayTime = 60000;
  client.connection.hub.on('gameHub', 'joinGame', (result) => {
    say('joinGame ' + JSON.stringify(result));
    client.connection.hub.call('gameHub', 'Spin', '1,2,5').then((r) => say('spin result ' + JSON.stringify(r))).catch((e) => fail('spin ' + e));
  });
  client.connection.hub.on('gameHub', 'resultSpin', (result) => {
    say('resultSpin ' + JSON.stringify(result));
    require('http').get(baseUrl + '/ping', (res) => {
      let body = '';
      res.on('data', (c) => (body += c));
      res.on('end', () => {
        say('ping ' + body);
        client.end();
        setTimeout(() => { say('done'); process.exit(0); }, 300);
      });
    });
  });
  client.on('connected', () => {
    say('connected');
    client.connection.hub.call('gameHub', 'PlayGame', 0, 1).then((r) => say('play result ' + JSON.stringify(r))).catch((e) => fail('play ' + e));
  });
  client.on('error', (e) => fail('error ' + (e && e.code)));
  client.start();
}

function playWithSignalrClient() {
  const signalR = require('signalr-client');
  const client = new signalR.client(baseUrl, ['gameHub'], 60, true);
  client.headers['Cookie'] = cookie;
  client.on('gameHub', 'joinGame', (result) => {
    say('joinGame ' + JSON.stringify(result));
    client.call('gameHub', 'Spin', '1,2,5').done((err, r) => (err ? fail('spin ' + err) : say('spin result ' + JSON.stringify(r))));
  });
  client.on('gameHub', 'resultSpin', (result) => {
    say('resultSpin ' + JSON.stringify(result));
    client.end();
    setTimeout(() => { say('done'); process.exit(0); }, 300);
  });
  client.serviceHandlers.connected = () => {
    say('connected');
    client.call('gameHub', 'PlayGame', 0, 1).done((err, r) => (err ? fail('play ' + err) : say('play result ' + JSON.stringify(r))));
  };
  client.serviceHandlers.onerror = (message) => fail('error ' + message);
  client.serviceHandlers.connectFailed = (e) => fail('connect ' + e);
  client.serviceHandlers.onUnauthorized = () => fail('unauthorized');
  client.start();
}

if (which === 'node-signalr') playWithNodeSignalr();
else if (which === 'signalr-client') playWithSignalrClient();
else fail('unknown client ' + which);
