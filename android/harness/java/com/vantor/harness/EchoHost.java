package com.vantor.harness;

import com.vantor.host.VantorHost;
import java.util.Map;

/** A host that answers every message at once, under the message's own name, with its own values. */
public final class EchoHost extends VantorHost {
    public EchoHost() {}

    @Override
    protected void onMessage(String name, Map<String, Object> values) {
        VantorHost.callback(name, values);
    }
}
