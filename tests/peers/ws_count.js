// The Node.js side of the network benchmark: a client on the published `ws` package that receives
// the same flood of hub messages as our client and reports how fast it took them in.
//
//   node ws_count.js URL COUNT
//
// URL's flood must carry 2 x COUNT messages: the first COUNT warm the JIT up, the last COUNT are
// timed. Each is parsed as JSON, as our listener does. Prints "listening 0" (the test peers' first
// line), then "rate MESSAGES_PER_SECOND MILLISECONDS CHECKSUM".
'use strict';

const { WebSocket } = require('ws');

const [url, countText] = process.argv.slice(2);
const count = Number(countText);
console.log('listening 0');

const ws = new WebSocket(url, { perMessageDeflate: false });
let received = 0;
let started = 0n;
let checksum = 0;
ws.on('message', (data) => {
    if (received === count) started = process.hrtime.bigint();
    const message = JSON.parse(data.toString());
    checksum += message.M.length;
    if (++received === 2 * count) {
        const ms = Number(process.hrtime.bigint() - started) / 1e6;
        console.log(`rate ${Math.round((count - 1) / (ms / 1000))} ${ms.toFixed(1)} ${checksum}`);
        ws.terminate();
        process.exit(0);
    }
});
ws.on('error', (error) => {
    console.log('fail ' + error.message);
    process.exit(1);
});
